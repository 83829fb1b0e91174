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

namespace {

LineCopy copyThrough(InputFile& input, BlockWriter* output, std::size_t blockSize, LineSink* sink) {
    LineCopy copy;
    const std::size_t block = std::max<std::size_t>(blockSize, 1);
    // Hands the first `size` bytes of a buffer to the output and gives a spare one back.
    auto handOver = [output](std::vector<char>& bytes, std::size_t size) {
        std::vector<char> next = output->spare();
        output->write(std::move(bytes), size);
        bytes = std::move(next);
    };
    // The line not ended yet stays at the front, and the next read goes behind it. Lines are
    // taken up to the last CR whose next byte has been read, so that a CR LF is never split.
    std::vector<char> buffer(block);
    std::vector<char> withLf;    // a block's lines when some end with a CR alone
    std::size_t withLfSize = 0;  // of it, the bytes in use
    std::size_t kept = 0;        // bytes of the line not ended yet
    std::size_t searched = 0;    // of them, those known to hold no CR
    for (;;) {
        if (buffer.size() - kept < block / 2 + 1) buffer.resize(std::max(buffer.size() * 2, kept + block));
        const long long got = input.read(buffer.data() + kept, buffer.size() - kept);
        if (got < 0) {
            copy.readFailed = true;
            break;
        }
        const bool atEnd = got == 0;
        const char* b = buffer.data();
        const std::size_t n = kept + static_cast<std::size_t>(got);
        std::size_t start = 0;    // where the next line begins
        std::size_t written = 0;  // of the lines taken, the bytes gone into withLf
        std::size_t lastStart = 0, lastEnd = 0;
        bool ended = false;
        withLfSize = 0;
        // Each line gains at most one byte, an LF, and holds at least one, its CR.
        auto addToWithLf = [&](std::size_t from, std::size_t to) {
            if (withLfSize == 0 && withLf.size() < 2 * n) withLf.resize(2 * n);
            std::memcpy(withLf.data() + withLfSize, b + from, to - from);
            withLfSize += to - from;
        };
        for (std::size_t from = searched; from < n;) {
            const auto* cr = static_cast<const char*>(std::memchr(b + from, '\r', n - from));
            if (!cr) break;
            const auto at = static_cast<std::size_t>(cr - b);
            if (at + 1 == n && !atEnd) break;  // its LF, if any, comes with the next read
            const bool crLf = at + 1 < n && b[at + 1] == '\n';
            if (sink) sink->lineEnded({b + start, at - start}, crLf ? 2 : 1);
            lastStart = start;
            lastEnd = at;
            ended = true;
            std::size_t next = at + 1;
            if (crLf) {
                ++next;
            } else if (output) {
                addToWithLf(written, next);
                withLf[withLfSize++] = '\n';
                written = next;
            }
            start = from = next;
        }
        if (ended) {
            copy.anyLine = true;
            copy.lastLine.assign(b + lastStart, lastEnd - lastStart);
        }
        kept = n - start;
        if (atEnd) {
            // What is left is a last line without ending, which gets one.
            if (kept > 0) {
                if (sink) sink->lineEnded({b + start, kept}, 0);
                copy.anyLine = true;
                copy.lastLine.assign(b + start, kept);
            }
            if (output) {
                if (withLfSize > 0) {
                    addToWithLf(written, start);
                    handOver(withLf, withLfSize);
                    written = start;
                }
                std::memmove(buffer.data(), b + written, n - written);
                std::size_t size = n - written;
                if (kept > 0) {
                    if (buffer.size() < size + 2) buffer.resize(size + 2);
                    buffer[size++] = '\r';
                    buffer[size++] = '\n';
                }
                handOver(buffer, size);
            }
            break;
        }
        if (!output) {
            std::memmove(buffer.data(), b + start, kept);
        } else if (withLfSize == 0) {
            // The block's lines go as they are, in this buffer; the line not ended yet goes on
            // in another.
            std::vector<char> next = output->spare();
            if (next.size() < buffer.size()) next.resize(buffer.size());
            std::memcpy(next.data(), b + start, kept);
            output->write(std::move(buffer), start);
            buffer = std::move(next);
        } else {
            addToWithLf(written, start);
            handOver(withLf, withLfSize);
            std::memmove(buffer.data(), b + start, kept);
        }
        // Only a CR held back for its LF can stand in what is left, as its last byte.
        searched = kept > 0 && buffer[kept - 1] == '\r' ? kept - 1 : kept;
    }
    return copy;
}

}  // namespace

LineCopy copyLines(InputFile& input, OutputFile* output, std::size_t blockSize, LineSink* sink) {
    if (!output) return copyThrough(input, nullptr, blockSize, sink);
    BlockWriter writer(*output, false);
    LineCopy copy = copyThrough(input, &writer, blockSize, sink);
    copy.writeFailed = !writer.finish();
    return copy;
}

LineCopy copyLinesInto(InputFile& input, BlockWriter& output, std::size_t blockSize, LineSink* sink) {
    return copyThrough(input, &output, blockSize, sink);
}

}  // namespace pelmar
