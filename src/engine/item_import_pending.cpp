// The item import (ImportItem, BuildImagePage) is built in import_*.cpp files of
// its own; until they exist the engine answers commands 1126 and 1127 with 0 and
// says why. This file goes away with them.
#include "engine/outlook_handler.h"

bool CFenraOutlookHandler::ImportItem(const outlook::DispatchRef &, const QString &, const QString &,
                                      const QString &attachmentListPath, QString &errorText)
{
    m_strAttachmentListPath = attachmentListPath;
    errorText = QStringLiteral("this engine cannot save items yet");
    return false;
}

bool CFenraOutlookHandler::BuildImagePage(const QString &)
{
    return false;
}
