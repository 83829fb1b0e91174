/*
 * The tables are built at the first update and shared by every sum; value() does the final
 * inversion.
 */
#include "logfiles/engine/Crc32.h"

#include "logfiles/engine/CrcTables.h"

namespace pelmar {

void Crc32::update(std::string_view bytes) {
    static const CrcTables tables = makeCrcTables(0xEDB88320u);
    state_ = crcByTables(tables, state_, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace pelmar
