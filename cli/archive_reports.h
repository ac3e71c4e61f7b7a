#pragma once
// What `info` reports for one name it was given: the file itself, every regular-file member of
// an archive in archive order, or the one member ARCHIVE#MEMBER names.

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "cli/file_report.h"

namespace vornis {

// An archive whose members include an image reports its other members as not images without
// failing on them (Tolerated). One that holds no image is reported as a file that is not one.
// A fault of the archive after the members read so far is a last report of its own. Members
// are hashed and matched against the databases as files are.
// named: what stat found at the name, when the caller has looked already (the file walk has).
using ReportSink = std::function<void(const FileReport&)>;

// The same, each report handed to sink as soon as it is made: an archive of any number of
// members is reported in bounded memory, read once from front to back.
void ReportEach(const std::string& given, DatabaseSet* databases, const struct stat* named,
                const ReportSink& sink);

std::vector<FileReport> ReportsOn(const std::string& given, DatabaseSet* databases = nullptr,
                                  const struct stat* named = nullptr);

}  // namespace vornis
