// Makes a private folder, with the missing folders above it, and a new file
// in it, as the programs make theirs: file_maker UMASK FOLDER NAME (the umask
// in octal). The file holds "whole" when it takes its name. Prints how the
// file was made ("unnamed" or "temporary name"); prints what failed and ends
// with 1 when something did. The test of the making where /proc is not
// mounted runs it there, or with the shim that hides /proc.
#include "platform/folders/file_descriptor.h"
#include "platform/folders/new_file_in_folder.h"
#include "platform/folders/private_folder.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    ::umask(mode_t(std::strtol(argv[1], nullptr, 8)));
    const ferry::FolderResult folder = ferry::ensurePrivateFolder(QFile::decodeName(argv[2]));
    if (!folder.ok()) {
        std::fprintf(stderr, "%s\n", folder.error.toLocal8Bit().constData());
        return 1;
    }
    const ferry::FileDescriptor opened(
        ::open(QFile::encodeName(folder.path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    int code = 0;
    std::optional<ferry::NewFileInFolder> file =
        opened.isValid() ? ferry::NewFileInFolder::make(opened.get(), QByteArray(argv[3]), &code) : std::nullopt;
    if (!file) {
        std::fprintf(stderr, "Cannot make the file: %s\n", std::strerror(opened.isValid() ? code : errno));
        return 1;
    }
    static const char kWhole[] = "whole";
    if (::write(file->descriptor(), kWhole, sizeof kWhole - 1) != ssize_t(sizeof kWhole - 1)
        || ::fsync(file->descriptor()) != 0) {
        std::fprintf(stderr, "Cannot write the file: %s\n", std::strerror(errno));
        return 1;
    }
    if (file->giveName(&code) != ferry::NewFileInFolder::Naming::Named) {
        std::fprintf(stderr, "Cannot name the file: %s\n", std::strerror(code));
        return 1;
    }
    std::printf("%s\n", file->unnamed() ? "unnamed" : "temporary name");
    return 0;
}
