#include "platform/LineReader.h"

#include <algorithm>
#include <cstring>

namespace pelmar {

LineReader::LineReader(InputFile& input, std::size_t blockSize) : input_(input), buffer_(blockSize) {}

bool LineReader::refill() {
    // Keep the unfinished line at the front and read behind it; grow for long lines.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    long long n = input_.read(buffer_.data() + end_, buffer_.size() - end_);
    if (n < 0) {
        failed_ = true;
        error_ = input_.error();
        return false;
    }
    if (n == 0) {
        eof_ = true;
        return false;
    }
    end_ += static_cast<std::size_t>(n);
    return true;
}

bool LineReader::next(std::string_view& line) {
    if (failed_) return false;
    std::size_t scanFrom = begin_;
    for (;;) {
        if (skipLf_ && begin_ < end_) {
            skipLf_ = false;
            if (buffer_[begin_] == '\n') {
                ++begin_;
                ++consumed_;
                scanFrom = begin_;
            }
        }
        if (scanFrom < end_) {
            const void* cr = std::memchr(buffer_.data() + scanFrom, '\r', end_ - scanFrom);
            if (cr) {
                std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - buffer_.data());
                line = std::string_view(buffer_.data() + begin_, at - begin_);
                lineStart_ = consumed_;
                std::size_t after = at + 1;
                if (after < end_) {
                    if (buffer_[after] == '\n') ++after;
                } else {
                    skipLf_ = true;
                }
                consumed_ += after - begin_;
                begin_ = after;
                return true;
            }
        }
        if (eof_) break;
        std::size_t pending = end_ - begin_;
        if (!refill()) {
            if (failed_) return false;
            break;
        }
        scanFrom = begin_ + pending;
        if (skipLf_) scanFrom = begin_;
    }
    if (begin_ < end_) {
        line = std::string_view(buffer_.data() + begin_, end_ - begin_);
        lineStart_ = consumed_;
        consumed_ += end_ - begin_;
        begin_ = end_;
        return true;
    }
    return false;
}

LineWriter::LineWriter(OutputFile& output, std::size_t bufferSize) : output_(output), buffer_(bufferSize) {}

bool LineWriter::writeRaw(std::string_view bytes) {
    if (!ok_) return false;
    if (used_ + bytes.size() > buffer_.size()) {
        if (!flush()) return false;
        if (bytes.size() > buffer_.size()) return ok_ = output_.write(bytes.data(), bytes.size());
    }
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return true;
}

bool LineWriter::writeLine(std::string_view line) { return writeRaw(line) && writeRaw("\r\n"); }

bool LineWriter::flush() {
    if (!ok_) return false;
    if (used_ > 0) {
        ok_ = output_.write(buffer_.data(), used_);
        used_ = 0;
    }
    return ok_;
}

LineCopy copyLines(InputFile& input, OutputFile* output, std::size_t blockSize) {
    LineCopy copy;
    std::vector<char> buffer(std::max<std::size_t>(blockSize, 1));
    bool writing = output != nullptr;
    auto write = [&](const char* data, std::size_t size) {
        if (writing && size > 0 && !output->write(data, size)) {
            writing = false;
            copy.writeFailed = true;
        }
    };
    std::string tail;           // the line not ended yet
    std::string lastEnded;      // the last line that was ended
    bool crBeforeBlock = false; // the block before ended with a CR, so an LF here belongs to it
    for (;;) {
        long long got = input.read(buffer.data(), buffer.size());
        if (got < 0) {
            copy.readFailed = true;
            break;
        }
        if (got == 0) break;
        const char* b = buffer.data();
        const auto n = static_cast<std::size_t>(got);
        std::size_t lineStart = 0;  // where the first line that begins in this block begins
        if (crBeforeBlock) {
            crBeforeBlock = false;
            if (b[0] == '\n') {
                lineStart = 1;
            } else {
                write("\n", 1);
            }
        }
        std::size_t written = 0;
        std::size_t lastCr = n;
        for (std::size_t from = lineStart; from < n;) {
            const auto* cr = static_cast<const char*>(std::memchr(b + from, '\r', n - from));
            if (!cr) break;
            const auto at = static_cast<std::size_t>(cr - b);
            lastCr = at;
            if (at + 1 == n) {
                crBeforeBlock = true;
            } else if (b[at + 1] != '\n') {
                write(b + written, at + 1 - written);
                write("\n", 1);
                written = at + 1;
            }
            from = at + 1;
        }
        write(b + written, n - written);
        if (lastCr == n) {
            tail.append(b + lineStart, n - lineStart);
            continue;
        }
        // The last line ended in this block, and where it began.
        std::size_t begin = lastCr;
        while (begin > lineStart && b[begin - 1] != '\r') --begin;
        if (begin > lineStart && b[begin] == '\n') ++begin;
        if (begin == lineStart) {
            lastEnded = std::move(tail);
            lastEnded.append(b + lineStart, lastCr - lineStart);
        } else {
            lastEnded.assign(b + begin, lastCr - begin);
        }
        copy.anyLine = true;
        std::size_t next = lastCr + 1;
        if (next < n && b[next] == '\n') ++next;
        tail.assign(b + next, n - next);
    }
    if (copy.readFailed) {
        copy.lastLine = std::move(lastEnded);
        return copy;
    }
    if (crBeforeBlock) write("\n", 1);
    if (!tail.empty()) {
        write("\r\n", 2);
        copy.anyLine = true;
        copy.lastLine = std::move(tail);
    } else {
        copy.lastLine = std::move(lastEnded);
    }
    return copy;
}

bool readAllLines(Files& files, const fs::path& path, std::vector<std::string>& lines, std::string* reason) {
    lines.clear();
    auto input = files.openRead(path, reason);
    if (!input) return false;
    LineReader reader(*input);
    std::string_view line;
    while (reader.next(line)) lines.emplace_back(line);
    if (reader.failed()) {
        if (reason) *reason = reader.error();
        return false;
    }
    return true;
}

}  // namespace pelmar
