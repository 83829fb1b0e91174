// The worklist: every QSO of the log read into its table when it opens, then each filter
// change and each order over the whole table, which the operator waits for.
#include <string>

#include "BenchLog.h"
#include "Rows.h"
#include "Shell.h"
#include "commands/WorklistCommands.h"
#include "core/Context.h"

namespace pelmar::bench {

void worklistRows(BenchLog& bench, std::vector<Row>& rows) {
    Context& ctx = bench.context();
    Worklist list;
    const std::string log = shellQuoted(bench.log);
    {
        const auto t = bench.time({
            {[&] { list.forget(); }, [&] { followLog(ctx, list, false); }},
            // The fields the table keeps, cut from every line by standard tools.
            {nullptr, [&] { shell("cut -d';' -f2,3,5,6,7,10 " + log + " > /dev/null"); }},
        });
        rows.push_back({bench.label("worklist: open, " + std::to_string(list.table().size()) + " QSOs"), t[0], t[1],
                        std::nullopt, "every line read and cut into the table; cut -f2,3,5,6,7,10"});
    }

    struct Change {
        std::string name;
        QsoFilter filter;
        QsoOrder order;
        std::string awk;  // the same question asked of the log by awk
    };
    QsoFilter notSent;
    notSent.need = QslNeed::NotSent;
    QsoFilter prefix;
    prefix.call = bench.inputs().letter;
    QsoFilter days;
    days.fromDate = "20150101";
    days.toDate = "20151231";
    QsoFilter received;
    received.need = QslNeed::ReceivedNotSent;
    const std::vector<Change> changes = {
        {"not sent", notSent, {}, "$5 == \"\""},
        {"received, not answered", received, {}, "$6 != \"\" && $5 == \"\""},
        {"call begins with " + bench.inputs().letter, prefix, {}, "index($2, \"" + bench.inputs().letter + "\") == 1"},
        {"one year", days, {}, "substr($3, 1, 8) >= \"20150101\" && substr($3, 1, 8) <= \"20151231\""},
        {"not sent, sorted by call", notSent, {QsoColumn::Call, false}, "$5 == \"\""},
        {"not sent, newest first", notSent, {QsoColumn::Date, true}, "$5 == \"\""},
    };
    for (const Change& c : changes) {
        // Each run starts from the whole table in log order, as a new filter or a click on a
        // column heading finds it after another.
        const auto t = bench.time({
            {[&] {
                 list.setOrder({});
                 list.setFilter({});
                 list.setOrder(c.order.column == QsoColumn::Line ? QsoOrder{} : QsoOrder{QsoColumn::Mode, false});
             },
             [&] {
                 list.setFilter(c.filter);
                 list.setOrder(c.order);
             }},
            {nullptr, [&] { shell("awk -F';' '" + c.awk + " { n++ } END { print n }' " + log + " > /dev/null"); }},
        });
        rows.push_back({bench.label("worklist: " + c.name + " (" + std::to_string(list.shown().size()) + ")"), t[0],
                        t[1], std::nullopt,
                        c.order.column == QsoColumn::Line ? "one pass over the table; awk over the log"
                                                          : "the table sorted anew, then one pass; awk over the log"});
    }
}

}  // namespace pelmar::bench
