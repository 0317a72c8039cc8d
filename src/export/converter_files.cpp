#include "export/converter_files.h"

#include "export/attachment_detach.h"
#include "platform/text/utf16_work_file.h"
#include "shared/work_files.h"

#include <QFile>

void DeleteConverterFiles(const QString &workFolder)
{
    // The image list has the lines of the attachment list without their shown names.
    if (const std::optional<QString> list = ferry::readUtf16WorkFile(workFolder + shared::kConverterImageListFile.toString()))
        DeleteDetachedFiles(*list, workFolder);
    for (QStringView name : {shared::kConverterImageListFile, shared::kConverterPageFile, shared::kConverterLogFile})
        QFile::remove(workFolder + name.toString());
}
