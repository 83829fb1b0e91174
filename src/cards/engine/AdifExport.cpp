/*
 * Writes QSOs as an ADIF file, either a given list or a whole log read line by line. Both exports
 * first refuse a target that is the log, then hand writeExport a callback that feeds lines to an
 * AdifWriter. The writer appends to one buffer, which is flushed to a partial file whenever it
 * passes a threshold. Only when the callback reports Written are the rest flushed and the file
 * renamed; on any other way out the destructor of PartialFile removes it.
 */
#include "cards/engine/AdifExport.h"

#include "cards/engine/AdifWriter.h"
#include "platform/LineReader.h"

namespace pelmar {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kFlushAt = 1 << 20;
constexpr std::uint64_t kLinesPerLook = 4096;

// A file written under "<target>.partial" that takes the target's name once it is whole.
class PartialFile {
public:
    // "out.adi" becomes "out.adi.partial" in the same folder, so the rename in finish stays within
    // one folder.
    PartialFile(Files& files, fs::path target) : files_(files), target_(std::move(target)) {
        partial_ = target_;
        partial_ += ".partial";
    }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    ~PartialFile() { abandon(); }

    bool open(AdifExport& result) {
        out_ = files_.openWrite(partial_, WriteMode::Truncate, &result.reason);
        if (!out_) result.path = partial_;
        return out_ != nullptr;
    }
    bool write(const std::string& bytes, AdifExport& result) {
        if (out_->write(bytes.data(), bytes.size())) return true;
        return failed(result);
    }
    // Flushes, closes and renames; false with the reason in result.
    bool finish(AdifExport& result) {
        // The bytes must be flushed before the rename; otherwise a crash could leave the target's
        // name on an incomplete file.
        if (!out_->sync() || !out_->close()) return failed(result);
        out_.reset();
        // The reason is filled in here, and abandon passes no place for one, so removing the
        // partial file does not overwrite it.
        if (!files_.renameFile(partial_, target_, true, &result.reason)) {
            result.path = target_;
            abandon();
            return false;
        }
        // From here on the destructor has nothing to remove.
        done_ = true;
        // No reason is asked for and the result is ignored: the export counts as written even if
        // this fails.
        files_.syncFolder(target_.parent_path(), nullptr);  // the new name survives a crash
        return true;
    }

private:
    // Reads the error while the file is still open and leaves the removal to abandon.
    bool failed(AdifExport& result) {
        result.path = partial_;
        result.reason = out_->error();
        return false;
    }
    // Runs at most once, guarded by `done_`. The file is closed before it is removed, since
    // Windows as a rule refuses to remove an open file.
    void abandon() {
        if (done_) return;
        if (out_) out_->close();
        out_.reset();
        files_.removeFile(partial_, nullptr);
        done_ = true;
    }

    Files& files_;
    fs::path target_;
    fs::path partial_;
    std::unique_ptr<OutputFile> out_;
    bool done_ = false;
};

// Writes the header, then what `next` appends line by line, into the partial file.
template <class Next>
AdifExport writeExport(Files& files, const fs::path& target, std::string_view version, AdifWriter& writer, Next next) {
    // `next` returns Written when all its lines are in the buffer. Before it returns Failed, path
    // and reason must be set in `result`: a failed flush does so itself, and `next` sets them for
    // its own errors.
    AdifExport result;
    PartialFile file(files, target);
    if (!file.open(result)) {
        result.outcome = AdifExport::Outcome::Failed;
        return result;
    }
    std::string buffer = AdifWriter::header(version);
    // The buffer is flushed only after it has passed kFlushAt, so there is spare room for the
    // record that crosses it.
    buffer.reserve(kFlushAt + 4096);
    const auto flush = [&] {
        const bool ok = file.write(buffer, result);
        buffer.clear();
        return ok;
    };
    const AdifExport::Outcome stopped = next(buffer, flush, result);
    // The callback leaves the last part of the buffer unwritten, and for a short export that is
    // the whole file, header included.
    if (stopped == AdifExport::Outcome::Written && (!flush() || !file.finish(result))) {
        result.outcome = AdifExport::Outcome::Failed;
    } else if (stopped == AdifExport::Outcome::Written) {
        result.outcome = stopped;
        result.path = target;
    } else {
        result.outcome = stopped;
    }
    // Filled in for a stopped export too, where they count what the writer had taken so far.
    result.records = writer.records();
    result.notes = writer.notes();
    return result;
}

// Equal paths settle the plain case; comparing the status of both also finds the log under another
// spelling of its path.
bool sameTarget(Files& files, const fs::path& log, const fs::path& target) {
    return log == target || sameFile(files.status(log), files.status(target));
}

AdifExport theLog(const fs::path& target) {
    AdifExport result;
    result.outcome = AdifExport::Outcome::IsTheLog;
    result.path = target;
    return result;
}

}  // namespace

AdifExport exportQsos(Files& files, const fs::path& log, const fs::path& target, std::string_view version,
                      const std::vector<std::pair<std::int32_t, std::string>>& qsos, const WorkProgress& progress) {
    if (sameTarget(files, log, target)) return theLog(target);
    AdifWriter writer(AdifWriter::Unsent::Queued);
    return writeExport(files, target, version, writer, [&](std::string& buffer, auto& flush, AdifExport&) {
        for (std::size_t i = 0; i < qsos.size(); ++i) {
            // Asked at the first QSO too, so an export can be cancelled before any record is
            // added.
            if (i % kLinesPerLook == 0 && progress && !progress(i, qsos.size())) return AdifExport::Outcome::Cancelled;
            writer.add(qsos[i].first, qsos[i].second, buffer);
            if (buffer.size() >= kFlushAt && !flush()) return AdifExport::Outcome::Failed;
        }
        // The answer is ignored: with every QSO added, it is too late to cancel.
        if (progress) progress(qsos.size(), qsos.size());
        return AdifExport::Outcome::Written;
    });
}

AdifExport exportLog(Files& files, const fs::path& log, const fs::path& target, std::string_view version,
                     const WorkProgress& progress) {
    if (sameTarget(files, log, target)) return theLog(target);
    std::string reason;
    // Opened before writeExport starts, so a log that cannot be read leaves no partial file
    // behind.
    auto input = files.openRead(log, &reason);
    if (!input) {
        AdifExport result;
        result.outcome = AdifExport::Outcome::Failed;
        result.path = log;
        result.reason = reason;
        return result;
    }
    // Asked once, so the total shown to the progress stays the same for the whole run.
    const std::uint64_t whole = files.status(log).size;
    AdifWriter writer(AdifWriter::Unsent::FromReceived);
    return writeExport(files, target, version, writer, [&](std::string& buffer, auto& flush, AdifExport& result) {
        LineReader reader(*input);
        std::string_view line;
        for (std::int64_t n = 1; reader.next(line); ++n) {
            if (n % kLinesPerLook == 0 && progress && !progress(reader.consumed(), whole))
                return AdifExport::Outcome::Cancelled;
            writer.add(n, line, buffer);
            if (buffer.size() >= kFlushAt && !flush()) return AdifExport::Outcome::Failed;
        }
        // The loop ends both at the end of the log and on a read error. Without this check a log
        // read halfway would be renamed into place as a complete export.
        if (reader.failed()) {
            result.path = log;
            result.reason = reader.error();
            return AdifExport::Outcome::Failed;
        }
        if (progress) progress(whole, whole);
        return AdifExport::Outcome::Written;
    });
}

}  // namespace pelmar
