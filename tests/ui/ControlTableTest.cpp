#include <gtest/gtest.h>

#include <QLabel>
#include <map>
#include <set>
#include <variant>

#include "UiSupport.h"
#include "ui/Design.h"
#include "ui/DesignBuilder.h"

namespace pelmar {
namespace {

using ui::ControlKind;

// The model's table names each control once, and each name is a control of the design of
// the kind that draws that member, or a menu item.
TEST(ControlTable, EveryModelControlIsInTheDesign) {
    std::map<std::string, ControlKind> design;
    for (const ui::ControlDesign& c : ui::mainWindowDesign().controls) design[c.name] = c.kind;
    std::set<std::string> menu;
    for (const ui::MenuDesign& m : ui::mainMenuDesign()) menu.insert(m.name);

    MainControls model;
    std::set<std::string> seen;
    for (const ControlBinding& b : model.bindings()) {
        SCOPED_TRACE(b.name);
        EXPECT_TRUE(seen.insert(b.name).second) << "named twice";
        if (std::holds_alternative<MenuItem*>(b.member)) {
            EXPECT_TRUE(menu.count(b.name));
            continue;
        }
        ASSERT_TRUE(design.count(b.name));
        const ControlKind kind = std::visit(
            [](auto* member) {
                using M = std::remove_pointer_t<decltype(member)>;
                if constexpr (std::is_same_v<M, Label>) return ControlKind::Label;
                if constexpr (std::is_same_v<M, CheckBox>) return ControlKind::CheckBox;
                if constexpr (std::is_same_v<M, TextBox>) return ControlKind::TextBox;
                if constexpr (std::is_same_v<M, SortedListBox>) return ControlKind::List;
                if constexpr (std::is_same_v<M, Mark>) return ControlKind::Line;
                return ControlKind::Panel;  // a menu item, handled above
            },
            b.member);
        EXPECT_EQ(design.at(b.name), kind);
    }
}

// Each tick box of the grid knows its row and column, by which a screen reader names it.
TEST(ControlTable, GridTickBoxesBoundWithTheirPlace) {
    MainControls model;
    int boxes = 0;
    for (const ControlBinding& b : model.bindings()) {
        if (!b.grid) continue;
        SCOPED_TRACE(b.name);
        ++boxes;
        ASSERT_TRUE(b.grid->row >= 0 && b.grid->row < kGridRows);
        CheckBox* box = b.grid->column == QslColumn::Sent ? &model.qslsflag[b.grid->row] : &model.qslflag[b.grid->row];
        EXPECT_EQ(std::get<CheckBox*>(b.member), box);
    }
    EXPECT_EQ(boxes, 2 * kGridRows);
}

// A name the design lacks, or a control of another kind, stops the program and says which.
TEST(ControlTable, LookupOfAMissingControlFailsLoudly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::UiHarness h(testing::kThreeQsoLog);
    QHash<QString, QWidget*> controls;
    for (const ui::ControlDesign& c : ui::mainWindowDesign().controls) {
        controls.insert(QString::fromStdString(c.name), h.control(QString::fromStdString(c.name)));
    }
    EXPECT_NE(ui::designControl<QLabel>(controls, "stncall"), nullptr);
    EXPECT_DEATH(ui::designControl<QLabel>(controls, "stnCall"), "no control \"stnCall\"");
    EXPECT_DEATH(ui::designControl<QLabel>(controls, "SelOpen"), "no control \"SelOpen\" of that kind");
}

}  // namespace
}  // namespace pelmar
