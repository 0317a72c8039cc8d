/*
 * Brings a PST file that its engine left open up to its last commit. The file is first opened as
 * an existing file, then its descriptor is handed to a PST store that is opened and closed again,
 * which writes the header. Errors from either layer become the reason text, and false is returned.
 */
#include "export/pst_completion.h"

#include "platform/outlook/errors.h"
#include "platform/outlook/pst_file.h"
#include "platform/pst/messaging/store.h"
#include "platform/pst/pst_error.h"

#include <QFile>

#include <optional>

bool CompletePstFile(const QString &path, QString *error)
{
    try {
        std::optional<outlook::PstFile> file = outlook::PstFile::open(path, outlook::PstFile::Mode::Existing);
        // An empty result means the file could not be found at its path.
        if (!file) {
            *error = QStringLiteral("the file is not there any more");
            return false;
        }
        // The store takes over the descriptor, and the path goes along in the file system's
        // encoding.
        pst::Store store = pst::Store::open(file->takeDescriptor(), QFile::encodeName(path).toStdString(), true);
        store.close();
        return true;
    } catch (const outlook::OutlookError &failure) {
        *error = failure.message();
    } catch (const pst::Error &failure) {
        *error = QString::fromStdString(failure.what());
    }
    // Reached only after one of the catches above, with *error already set.
    return false;
}

QString PstFileCompletedText(const QString &path)
{
    return QStringLiteral("The PST file \"%1\" was completed after the engine ended.").arg(path);
}
