#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pelmar {

// The main window's single record of working data. Texts are the log's own bytes.
struct SessionState {
    std::string version;
    std::string datestamp;
    std::string usercall;
    std::string selname;
    std::string logname;
    std::int32_t foundcount = 0;
    std::int32_t confcount = 0;
    std::int32_t rowcount = 0;
    std::int32_t lineno = 0;
    std::int32_t linecount = 0;
    std::int32_t selcount = 0;
    std::string inputtext;
    std::string lastinput;
    std::int32_t inputlen = 0;
    std::int32_t lastinputlen = 0;
    std::string curline;
    std::int32_t callmatch = 0;
    std::int32_t keepinput = 0;
    std::string backupname;
    std::array<std::string, 31> modenames;  // entries 1 to 30; entry 0 is unused
    std::int32_t modecount = 0;
    std::string modefilter;
    std::string linemode;
    std::string bandfilter;
    std::string lineband;
    std::string dateorder;
};

}  // namespace pelmar
