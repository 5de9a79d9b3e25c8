// quillfield-xls: the cells of one old-format workbook (.xls), as lines (see BiffWorkbook.h).
//
//   quillfield-xls MAX_BYTES MAX_CELLS  < workbook.xls  > cells
//
// An .xls is outside input, and the OLE2 container and BIFF records are parsed here, in a process of their own that
// the program starts with limits on memory and processor time: a hostile file that crashes or hangs this process
// never reaches the program's memory. Exit 0 with the lines; 1 with "! reason" when the file cannot be read; 3 when
// it holds more than MAX_CELLS cells; 2 for a wrong call.
#include "platform/ProgramOptions.h"
#include "platform/xls/BiffWorkbook.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int refuse(const char *reason)
{
    std::printf("! %s\n", reason);
    return 1;
}

bool readInput(std::vector<std::uint8_t> &bytes, std::size_t maxBytes)
{
    std::uint8_t buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        if (bytes.size() + got > maxBytes)
            return false;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return !std::ferror(stdin);
}

// The workbook stream: "Workbook" of BIFF8, "Book" of BIFF5; writers differ in the case of the name.
GsfInput *workbookStream(GsfInfile *ole)
{
    GsfInput *book = nullptr;
    const int count = gsf_infile_num_children(ole);
    for (int i = 0; i < count; ++i) {
        const char *name = gsf_infile_name_by_index(ole, i);
        if (!name)
            continue;
        if (g_ascii_strcasecmp(name, "Workbook") == 0) {
            if (book)
                g_object_unref(book);
            return gsf_infile_child_by_index(ole, i);
        }
        if (!book && g_ascii_strcasecmp(name, "Book") == 0)
            book = gsf_infile_child_by_index(ole, i);
    }
    return book;
}

int run(const std::vector<std::uint8_t> &bytes, long maxCells)
{
    GsfInput *input = gsf_input_memory_new(bytes.data(), gsf_off_t(bytes.size()), FALSE);
    GError *error = nullptr;
    GsfInfile *ole = gsf_infile_msole_new(input, &error);
    g_object_unref(input);
    if (!ole) {
        if (error)
            g_error_free(error);
        return refuse("no OLE2 compound file");
    }
    GsfInput *stream = workbookStream(ole);
    g_object_unref(ole);
    if (!stream)
        return refuse("no workbook stream");
    const gsf_off_t size = gsf_input_size(stream);
    // A stream is made of the file's sectors: it cannot be larger than the file.
    if (size <= 0 || std::uint64_t(size) > bytes.size()) {
        g_object_unref(stream);
        return refuse("the workbook stream has no plausible size");
    }
    std::vector<std::uint8_t> records(static_cast<std::size_t>(size));
    const bool read = gsf_input_read(stream, std::size_t(size), records.data()) != nullptr;
    g_object_unref(stream);
    if (!read)
        return refuse("the workbook stream cannot be read");

    const Biff::Result result = Biff::ReadWorkbookStream(records, maxCells);
    switch (result.status) {
    case Biff::Result::Read:
        return std::fwrite(result.lines.data(), 1, result.lines.size(), stdout) == result.lines.size() &&
                       std::fflush(stdout) == 0
                   ? 0
                   : 1;
    case Biff::Result::TooManyCells:
        return 3;
    case Biff::Result::Refused:
        break;
    }
    return refuse(result.reason.c_str());
}

}  // namespace

int main(int argc, char **argv)
{
    static const ProgramOptions::Program program{
        "quillfield-xls", QUILLFIELD_VERSION,
        "usage: quillfield-xls MAX_BYTES MAX_CELLS < workbook.xls > cells\n"
        "Reads the cells of an old-format workbook (.xls) from standard input and writes them as lines on standard\n"
        "output; a file longer than MAX_BYTES or with more than MAX_CELLS cells is refused. Quillfield starts it for\n"
        "every .xls file it imports.\n"
        "\n"
        "  -h, --help  show this help and end\n"
        "  --version   show the version and end\n"};
    if (const auto answer = ProgramOptions::Parse(argc, argv, program).exitCode)
        return *answer;
    char *end = nullptr;
    const long long maxBytes = argc == 3 ? std::strtoll(argv[1], &end, 10) : 0;
    const bool bytesOk = end && *end == '\0' && maxBytes > 0;
    const long maxCells = argc == 3 ? std::strtol(argv[2], &end, 10) : 0;
    if (!bytesOk || *end != '\0' || maxCells <= 0) {
        std::fputs("usage: quillfield-xls MAX_BYTES MAX_CELLS < workbook.xls > cells\n", stderr);
        return 2;
    }
    std::vector<std::uint8_t> bytes;
    if (!readInput(bytes, std::size_t(maxBytes)))
        return refuse("the file is larger than the program reads");
    gsf_init();
    return run(bytes, maxCells);
}
