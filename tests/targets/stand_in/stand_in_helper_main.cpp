// A stand-in for the directory helper programs. The tests install it under a
// helper's name (a symbolic link) in a folder of their own, with a script
// "<name>.script" beside it. It first records what it was given: its standard
// input in "<name>.stdin" and its arguments, one per line, in "<name>.args".
// Then it runs the script, one command per line:
//   copy <from> <to>   copies a file (an answer the test prepared)
//   snapshot <path>    copies the file to "<name>.snapshot" and writes its
//                      permission bits, in octal, to "<name>.mode"
//   fifo <path>        puts a FIFO under the name (what stood there goes)
//   link <from> <to>   puts a hard link of <from> under the name <to>
//   exit <code>        ends with that code
//   crash              ends by a signal
//   hang               waits until it is killed
//   when <text> <command>  runs the command only when the standard input
//                      holds the text (answers that depend on the question)
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readStandardInput()
{
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
            return bytes;
        bytes.append(buffer, n);
    }
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    const QFileInfo self(QFile::decodeName(argv[0]));
    const QString base = self.absolutePath() + u'/' + self.fileName();

    QByteArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments += QByteArray(argv[i]) + '\n';
    writeFile(base + QStringLiteral(".args"), arguments);
    const QByteArray input = readStandardInput();
    writeFile(base + QStringLiteral(".stdin"), input);

    const QList<QByteArray> script = readFile(base + QStringLiteral(".script")).split('\n');
    for (const QByteArray &line : script) {
        QList<QByteArray> words = line.split(' ');
        if (words[0] == "when") {
            if (words.size() < 3 || !input.contains(words[1]))
                continue;
            words = words.mid(2);
        }
        const QByteArray &command = words[0];
        if (command == "copy" && words.size() == 3) {
            if (!writeFile(QFile::decodeName(words[2]), readFile(QFile::decodeName(words[1]))))
                return 90;
        } else if (command == "snapshot" && words.size() == 2) {
            const QString path = QFile::decodeName(words[1]);
            writeFile(base + QStringLiteral(".snapshot"), readFile(path));
            struct stat status {};
            if (::stat(words[1].constData(), &status) == 0)
                writeFile(base + QStringLiteral(".mode"), QByteArray::number(status.st_mode & 07777, 8));
        } else if (command == "fifo" && words.size() == 2) {
            ::unlink(words[1].constData());
            if (::mkfifo(words[1].constData(), 0600) != 0)
                return 91;
        } else if (command == "link" && words.size() == 3) {
            ::unlink(words[2].constData());
            if (::link(words[1].constData(), words[2].constData()) != 0)
                return 92;
        } else if (command == "exit" && words.size() == 2) {
            return words[1].toInt();
        } else if (command == "crash") {
            std::abort();
        } else if (command == "hang") {
            for (;;)
                ::pause();
        }
    }
    return 0;
}
