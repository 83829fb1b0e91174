#pragma once

#include <string>

#include "platform/CheckBox.h"
#include "platform/Label.h"

namespace pelmar {

enum class QslColumn { Sent, Received };  // qslsflag, field 5; qslflag, field 6

// Row r of the grid: the controls with index r of the nine row arrays.
struct QsoRow {
    CheckBox& qslsflag;
    Label& QSLS;
    CheckBox& qslflag;
    Label& QSL;
    Label& qsodate;
    Label& qsotime;
    Label& qsoband;
    Label& qsomode;
    Label& qsoindex;
    std::string& qsoline;
};

}  // namespace pelmar
