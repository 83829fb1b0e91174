#pragma once

namespace pelmar {

struct Context;

// `dateorder` from the separator of the user's short date text: "EUR", "ISO", "USA" or empty.
void Detect_Date_Order(Context& ctx);
// `datestamp`: today's local date as YYYYMMDD.
void Make_Date_Stamp(Context& ctx);

}  // namespace pelmar
