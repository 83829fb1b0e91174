#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelmar {

// The stamp (YYYYMMDD) of a date the operator writes as YYYY-MM-DD, YYYYMMDD or DD.MM.YYYY,
// spaces around it allowed; none when it is no day of the calendar between the years 1900
// and 2099.
std::optional<std::string> cardStamp(std::string_view text);

// A stamp as the operator writes it back: YYYY-MM-DD.
std::string cardDateText(std::string_view stamp);

}  // namespace pelmar
