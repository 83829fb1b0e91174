#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/LineIndex.h"
#include "logfiles/engine/SaveIo.h"

// Step 4 of a save, the read pass, and step 6, the look before the log is written
// (docs/save-protocol.md).

namespace pelmar::saving {

// How the text a pass read ends: what decides whether bytes appended to it keep its lines.
enum class Ending { None, CrLf, Cr };

struct Pass {
    bool read = false;          // read to the end; temp.dat written when there is a change
    SaveFailure stop;           // why the pass stopped
    FileStatus before;          // the log as the pass found it
    SaveMarker marker;          // when there is a change: the first part, but for where it ends
    std::uint64_t from = 0;     // the line start where the pass began reading
    std::uint32_t readCrc = 0;  // of the bytes [from, S0) read
    bool changes = false;
    Ending ending = Ending::None;
    std::optional<std::int64_t> lineAfterLast;
    std::vector<ChangedLine> changed;
    LineIndex index;  // of the text the log holds once the save is done
    // When there is a change: temp.dat, open, its text written behind the marker's room and
    // not yet flushed; whether the pass created it.
    std::unique_ptr<OutputFile> temp;
    bool tempCreated = false;
};

// Step 4: reads the log to S0, checks the edits' lines (sorted by line, one edit a line) and
// writes the new text from F, the first line that changes, into temp.dat, followed by the
// edits that make the old text of it again; flushed with the marker at step 5.
// A line changes when an edit changes it or, unless line ends are kept, when it does not end
// in CR LF. With an index, the pass begins at its nearest line start before the first edit
// when a CR LF ends the line before it there, and reads the whole log when the lines from
// there do not hold what the edits expect.
Pass readPass(Files& files, const SavePaths& p, const std::string& logname, InputFile& log,
              const std::vector<LineEdit>& edits, LineEnds ends, const LineIndex* index = nullptr);

// Step 6: how another program changed the log since the pass read it; None when it is the
// text read with at most whole lines appended.
LogChange changeSinceRead(Files& files, const SavePaths& p, InputFile& log, const Pass& pass);

}  // namespace pelmar::saving
