// nsfgen: writes sample Notes databases of the Ferrymail format.
//   nsfgen site FOLDER
//   nsfgen mailbox FILE [--owner NAME] [--address ADDRESS] [--documents N] [--attachment-bytes B]
//                       [--attachment-every K] [--body-bytes B] [--seed S] [--with-losses] [--edge-cases]

#include "platform/notes/nsfgen/sample_mailbox.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <stdexcept>

int main(int argc, char **argv)
{
    // The parser's process() needs the application object, and it prints help or an option error
    // and exits on its own.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("nsfgen"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes sample Notes databases: a whole site, or one mailbox."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("\"site\" or \"mailbox\""));
    parser.addPositionalArgument(QStringLiteral("target"), QStringLiteral("site folder or database file"));
    const QCommandLineOption owner(QStringLiteral("owner"), QStringLiteral("Mailbox owner."), QStringLiteral("name"));
    const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("Owner's address."), QStringLiteral("address"));
    const QCommandLineOption documents(QStringLiteral("documents"), QStringLiteral("Extra mails to add."), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption attachmentBytes(QStringLiteral("attachment-bytes"),
                                             QStringLiteral("Mean attachment size of the extra mails that have one."),
                                             QStringLiteral("bytes"), QStringLiteral("0"));
    const QCommandLineOption attachmentEvery(QStringLiteral("attachment-every"),
                                             QStringLiteral("Every k-th extra mail has an attachment."), QStringLiteral("k"),
                                             QStringLiteral("2"));
    const QCommandLineOption bodyBytes(QStringLiteral("body-bytes"),
                                       QStringLiteral("Body size of the extra mails (0: two short lines)."),
                                       QStringLiteral("bytes"), QStringLiteral("0"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption withLosses(QStringLiteral("with-losses"),
                                        QStringLiteral("Also mails that cannot be saved whole, each with a loss the log names."));
    const QCommandLineOption edgeCases(QStringLiteral("edge-cases"),
                                       QStringLiteral("Add the mails and the meeting whose texts and dates lie at the edges "
                                                      "(a NUL inside a body, a cut subject, the year 9999 ...)."));
    parser.addOptions({owner, address, documents, attachmentBytes, attachmentEvery, bodyBytes, seed, withLosses, edgeCases});
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    // Exactly two positional arguments are needed, the first being "site" or "mailbox". Otherwise
    // the help text goes to stderr and the exit code is 2.
    if (args.size() != 2 || (args[0] != QLatin1String("site") && args[0] != QLatin1String("mailbox"))) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    // Each flag turns false when its text is not a number: "--documents 3x" fails, while the
    // defaults "0", "2" and "1" always parse.
    bool ok1 = false, ok2 = false, ok3 = false, ok4 = false, ok5 = false;
    nsfgen::MailboxOptions options;
    options.extraDocuments = parser.value(documents).toInt(&ok1);
    options.attachmentBytes = parser.value(attachmentBytes).toLongLong(&ok2);
    options.attachmentEvery = parser.value(attachmentEvery).toInt(&ok4);
    options.bodyBytes = parser.value(bodyBytes).toInt(&ok5);
    options.seed = parser.value(seed).toUInt(&ok3);
    options.edgeCases = parser.isSet(edgeCases);
    // Counts must be zero or more and --attachment-every at least 1, so "--attachment-every 0" is
    // a usage error. A negative seed already fails toUInt.
    if (!ok1 || !ok2 || !ok3 || !ok4 || !ok5 || options.extraDocuments < 0 || options.attachmentBytes < 0
        || options.attachmentEvery < 1 || options.bodyBytes < 0) {
        std::fputs("nsfgen: --documents, --attachment-bytes, --body-bytes and --seed take non-negative numbers, "
                   "--attachment-every a positive one\n",
                   stderr);
        return 2;
    }
    // The owner and address replace the MailboxOptions defaults only when given.
    options.withLosses = parser.isSet(withLosses);
    if (parser.isSet(owner))
        options.owner = parser.value(owner);
    if (parser.isSet(address))
        options.ownerAddress = parser.value(address);
    // The mailbox options are parsed and checked for "site" too, although writeSite receives only
    // the folder, so a bad --documents also stops a site run.
    try {
        if (args[0] == QLatin1String("site"))
            nsfgen::writeSite(args[1]);
        else
            nsfgen::writeMailbox(args[1], options);
    } catch (const std::runtime_error &e) {
        std::fprintf(stderr, "nsfgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
