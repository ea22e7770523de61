// `parseFiles` on every core: the files of one batch are read, extracted and
// encoded on worker threads, ahead of the calling thread, which stores them
// one after another in the caller's order. What a worker found across files is
// trusted only when extracting after the earlier files would have found the
// same; any other file is parsed again on the calling thread, so the store
// ends exactly as parsing the files one by one leaves it.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/project/file_operations.h"
#include "lib/project/parse.h"
#include "lib/project/project.h"
#include "lib/shared/result.h"

namespace korvo::project {

// Reads one listed file; runs on several threads at once.
using SourceReader = std::function<Result<std::string>(const std::string& path)>;

// Writes what a caller keeps of a report. It runs on the batch's threads, on
// each file's report as the file is prepared, ahead of the file's turn.
using ReportWriter = std::function<std::string(std::string_view path, const ParseReport& report)>;
// Takes each file's report on the calling thread as soon as it is final, in
// the order of the paths, with what the writer made of it when the final
// report is the one prepared ahead, else empty.
using ReportSink = std::function<void(size_t index, ParseReport&& report, std::string_view written)>;

// The batch parse without transform callbacks, on `threads` threads (one:
// the calling thread alone).
void parse_files_in_parallel(Project& project, std::span<const std::string> paths, const SourceReader& read,
                             size_t threads, const ReportSink& deliver, const ReportWriter& write = nullptr);
// The same with the reports in the order of `paths`.
std::vector<ParseReport> parse_files_in_parallel(Project& project, std::span<const std::string> paths,
                                                 const SourceReader& read, size_t threads);

}  // namespace korvo::project
