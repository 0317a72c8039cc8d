#pragma once

// Names of the files that the wizard and the engine exchange in the work folder,
// and of the other fixed files and folders both programs use.

#include <QStringView>

namespace shared {

// The work folder and the other folders the programs keep beside their data.
inline constexpr QStringView kWorkFolderName = u"Temp";
inline constexpr QStringView kEngineLogFolderName = u"Log";
inline constexpr QStringView kLauncherTempFolderName = u"qTemp";

// Per-item files written by the wizard.
inline constexpr QStringView kItemRecordFile = u"11comtextjj.txt";
inline constexpr QStringView kHeaderFile = u"aasesedd.eml";
inline constexpr QStringView kAttachmentListFile = u"Attchment.txt";
inline constexpr QStringView kMimeBodyFile = u"EmlFile.Eml";
inline constexpr QStringView kTextBodyFile = u"TextFile1.txt";
inline constexpr QStringView kHtmlBodyFile = u"ch333.html";
inline constexpr QStringView kRtfBodyFile = u"ch111.rtf";
inline constexpr QStringView kRtfBestBodyFile = u"ch2111.rtf";

// Files of the Notes HTML converter.
inline constexpr QStringView kConverterPageFile = u"2Imagech111.html";
inline constexpr QStringView kConverterImageListFile = u"2ImageAttchment.txt";
inline constexpr QStringView kConverterLogFile = u"output.log";

// Files the engine writes in the work folder.
inline constexpr QStringView kEngineHtmlFile = u"ch111.html";
inline constexpr QStringView kEngineImageListFile = u"ImageAttchment.txt";
inline constexpr QStringView kEngineImagePageFile = u"Imagech111.html";

// Files the engine reads or writes in the work folder while it builds an item:
// a MIME text with an HTML body, the temporary copies of its MIME decoding and
// the contact photo on its way from attachment to picture.
inline constexpr QStringView kMimeTextFile = u"ssaa.txt";
inline constexpr QStringView kEngineHtmlTempFile = u"HtmlTemFile.txt";
inline constexpr QStringView kEngineImageTempFile = u"Temp.min";
inline constexpr QStringView kEngineContactPhotoFile = u"ContactPicture.tmp";

// Every fixed file name of the work folder: a detached attachment must never
// take one of these names.
inline constexpr QStringView kWorkFolderFiles[] = {
    kItemRecordFile, kHeaderFile, kAttachmentListFile, kMimeBodyFile, kTextBodyFile,
    kHtmlBodyFile, kRtfBodyFile, kRtfBestBodyFile, kConverterPageFile,
    kConverterImageListFile, kConverterLogFile, kEngineHtmlFile, kEngineImageListFile,
    kEngineImagePageFile, kMimeTextFile, kEngineHtmlTempFile, kEngineImageTempFile, kEngineContactPhotoFile,
};

// Logs and markers.
inline constexpr QStringView kStepLogFile = u"LogGenerator.txt";
inline constexpr QStringView kProgramLogFile = u"log.txt";
inline constexpr QStringView kDuplicateFolderMarkerFile = u"DuplicateFolder.txt";

// The engine program, found beside the wizard and the launcher.
inline constexpr QStringView kEngineProgramName = u"Ferrypost";
// The engine's command line, and so its window title, starts with this.
inline constexpr QStringView kEngineTitlePrefix = u"<GUID>";

} // namespace shared
