#pragma once

#include <string>
#include <string_view>

namespace pelmar {

// Log texts are Windows-1252 bytes. They are decoded only to be shown, and typed text is
// encoded the same way, so that a comparison with the log is a comparison of bytes.
std::string cp1252ToUtf8(std::string_view bytes);
// Characters that Windows-1252 cannot hold become "?".
std::string utf8ToCp1252(std::string_view utf8);

}  // namespace pelmar
