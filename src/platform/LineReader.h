#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/BlockWriter.h"
#include "platform/Files.h"

namespace pelmar {

// Reads the lines of a text file in large blocks. A line ends at CR LF or at a CR alone;
// an LF alone does not end a line; the last line may lack an ending; an empty file has
// no lines. Bytes pass through untouched (NUL and bytes >= 0x80 included).
class LineReader {
public:
    static constexpr std::size_t kBlockSize = 1 << 20;

    explicit LineReader(InputFile& input, std::size_t blockSize = kBlockSize);

    // The next line without its ending, valid until the next call. False at the end of
    // the file and after a read failure (then failed() is true).
    bool next(std::string_view& line);

    bool failed() const { return failed_; }
    std::string error() const { return error_; }
    // Bytes of the file consumed so far, line endings included.
    std::size_t consumed() const { return consumed_; }
    // Where the line last returned by next() begins in the file. Unlike consumed(), exact
    // also when the LF of a CR LF has not been seen yet.
    std::size_t lineStart() const { return lineStart_; }

private:
    bool refill();

    InputFile& input_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t consumed_ = 0;
    std::size_t lineStart_ = 0;
    bool skipLf_ = false;  // the last line ended with a CR at the end of the buffer
    bool eof_ = false;
    bool failed_ = false;
    std::string error_;
};

// Writes lines, each followed by CR LF, through a large buffer.
class LineWriter {
public:
    explicit LineWriter(OutputFile& output, std::size_t bufferSize = LineReader::kBlockSize);

    // False once a write has failed; the reason is in the output file's error().
    bool writeLine(std::string_view line);
    bool writeRaw(std::string_view bytes);
    bool flush();
    bool ok() const { return ok_; }

private:
    OutputFile& output_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    bool ok_ = true;
};

// What copyLines did.
struct LineCopy {
    bool anyLine = false;
    std::string lastLine;
    bool readFailed = false;   // the reason is in the input's error()
    bool writeFailed = false;  // the reason is in the output's error()
};

// Receives the lines that copyLines reads, in order, each without its ending.
class LineSink {
public:
    virtual ~LineSink() = default;
    // `text` is valid only during the call.
    virtual void line(std::string_view text) = 0;
    // The same, with the bytes that ended the line: 2 for CR LF, 1 for a CR alone, 0 for a
    // last line without ending. By default only the text counts.
    virtual void lineEnded(std::string_view text, std::size_t ending) {
        (void)ending;
        line(text);
    }
};

// Writes every line of `input` to `output`, each followed by CR LF: the bytes that writing
// LineReader's lines through LineWriter gives, copied block by block instead of line by
// line, also where lines end with a CR alone (each block is written at once, its lone CRs
// given their LF on the way). A lone CR gains an LF and a last line without ending gets
// CR LF; nothing else changes. Each line also goes to `sink`, when there is one. With no
// output, or once a write has failed, it only reads on, so that lastLine is the file's last
// line. Stops at a read failure.
LineCopy copyLines(InputFile& input, OutputFile* output, std::size_t blockSize = LineReader::kBlockSize,
                   LineSink* sink = nullptr);
// The same through a BlockWriter, which may still be writing when it returns: the caller
// learns from the writer's finish() whether the writes succeeded (writeFailed stays false).
LineCopy copyLinesInto(InputFile& input, BlockWriter& output, std::size_t blockSize = LineReader::kBlockSize,
                       LineSink* sink = nullptr);

}  // namespace pelmar
