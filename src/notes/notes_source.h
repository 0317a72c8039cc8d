#pragma once

// CNotesSource: the program's one Notes source. The main frame embeds it and it
// lives for the whole run. It owns the Notes session, the database being read
// (through the class library and, for the raw MIME content and the HTML
// converter, through the C interface), the folder and view state and the current
// document; it keeps the last error text, the stop request, and pointers to the
// main frame's job settings and to the wizard controls it drives.
//
// The Notes-access operations live here grouped by concern, each group in a file
// of its own (notes_source_<concern>.cpp); the conversion and saving operations
// join the class the same way.
//
// Threads: the user-interface thread constructs it, starts and ends the session
// and calls the setters; one worker thread at a time runs Notes operations on it:
// a worker takes its turn (TakeTurn) and calls NotesThreadScope (notes_thread.h)
// before its first operation and keeps the turn until it has ended. A worker
// started while another still has its turn (a preview the user has left, which
// ends at its next test of its stop) waits for it on its own thread. The stop
// gate and the saving mode are the parts that other threads touch meanwhile.

#include "notes/field_records.h"
#include "notes/stop_gate.h"
#include "platform/folders/written_files.h"
#include "platform/notes/lncpp.h"
#include "platform/notes/notes_c_api.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

class CEngineClient;
struct ItemWriteContext;
struct ItemWriteResult;
class IFolderTree;
class IItemList;
class INotesMainFrame;
class IPreviewSizeQuestion;
class IProgressBar;
namespace richtext {
class StopQuestion;
}
class IWaitDialog;

class CNotesSource
{
public:
    CNotesSource();
    virtual ~CNotesSource();
    CNotesSource(const CNotesSource &) = delete;
    CNotesSource &operator=(const CNotesSource &) = delete;

    // ---- Session and state (notes_source_session.cpp) ----

    // 1 when the Notes session is ready; 0 with the text in the last error.
    int InitNotes();
    // Closes the database and ends the session, whichever is open; errors are
    // ignored.
    void CloseNotes();
    void SetErrorText(const QString &text);
    QString GetErrorText() const;

    void SetMainFrame(INotesMainFrame *frame);
    void SetWaitDialog(IWaitDialog *dialog);
    void SetFolderTree(IFolderTree *tree);
    void SetSaveProgress(IProgressBar *itemBar, IProgressBar *stepBar);
    void SetSavingMode(int mode);
    void SetMarkUnread(int flag);
    void SetFolderKindLists(const QStringList *contacts, const QStringList *calendar, const QStringList *tasks);

    // Stop request of the running Notes loop; see StopGate. Safe from any thread.
    void RequestStop();
    void ClearStop();
    StopGate &Stop() { return m_stop; }

    // A worker's turn on the source: waits until the worker before has ended.
    // Never taken on the user-interface thread, which a worker may wait for.
    [[nodiscard]] std::unique_lock<std::mutex> TakeTurn() { return std::unique_lock<std::mutex>(m_turn); }

    // ---- Database and folders (notes_source_folders.cpp) ----

    // Opens the database (path, server "" for a local file) as the current one
    // and appends its folders and chosen views, each followed by "\", to
    // folderList. Mode 0 also fills the folder tree and drives the wait dialog.
    // viewChoice: 0 the default, 1 every view, 2 only the known views.
    // 1 when listed (also when stopped during the listing), else 0.
    int OpenNsfAndListFolders(const QString &path, const QString &server, QStringList &folderList, int mode,
                              int viewChoice);
    // Makes the folder or view of that name (a trailing "\" is ignored) current and
    // lists its documents into the item list.
    void ListFolderItems(IItemList &itemList, const QString &folderName);

    // ---- Item list (notes_source_items.cpp) ----

    // One row per document of the current folder.
    void FillItemList(IItemList &itemList);

    // ---- C interface: raw MIME (notes_source_mime.cpp) ----

    // Opens the database through the C interface (the same one as the class
    // library: server "" for a local file). 1 when open; sets m_bDbHandleOpen,
    // and m_strDbHandleError to why it did not open.
    int OpenNsfDbHandle(const QString &path, const QString &server);
    void CloseNsfDbHandle();
    // Writes the note's MIME content as folder + "EmlFile.Eml". 1 when the note
    // holds MIME content and the whole stream was written; else 0 and no file,
    // and *failure (when given) says why the content of a note the C interface
    // shows as MIME could not be written ("" for any other 0). *noMessage (when
    // given) is true when the note opened and holds no MIME content: there is no
    // message to read either.
    int ExportMimeToEml(NOTEID noteId, const QString &folder, QString *failure = nullptr, bool *noMessage = nullptr);
    // For a MIME document whose body is read from its message here (not handed
    // on whole): keeps the message in m_mimeMessage for the files it holds beside
    // its text, and adds a loss for each body text of the message in a charset
    // that is not known (read as UTF-8 when it is valid UTF-8, else as
    // Windows-1252). m_mimeMessage is empty for a document without a message,
    // or one that cannot be read. Returns why the message of a MIME document
    // cannot be read; "" when it was read or the document holds none. A note the
    // C interface cannot open (or no open handle) is a MIME document when the
    // class library shows its "Body" as MIME.
    QString ReadMimeMessage(NOTEID noteId);

    // ---- HTML rendering (notes_source_html.cpp) ----

    // Renders the note of the current database as HTML into the conversion log of
    // the work folder and extracts its inline images there. 0 on success, 1 on
    // failure; *failure (when given) then names a work file of the rendering that
    // was refused or could not be written, and why.
    quint8 ConvertDocumentToHtml(NOTEID noteId, const QString &folder, QString *failure = nullptr);

    // ---- Domino servers (notes_source_servers.cpp) ----

    // Appends the servers known to the session. 1 on success, 0 with the text in
    // the last error.
    int ListServers(QStringList &serverList);
    // Appends the path and file name of each database of the server, aligned.
    // 1 on success (also when stopped early), 0 with the text in the last error.
    int ListServerDatabases(const QString &server, QStringList &pathList, QStringList &nameList);

    // ---- Field readers (notes_source_fields.cpp, notes_source_addresses.cpp) ----
    // They use none of the object's state. The optional lists receive each
    // attachment's name and size text.

    static AddressFields ConvertAddresses(const LNDocument &document, QStringList *attachmentNames,
                                          QStringList *attachmentSizes);
    static CalendarFields ReadCalendarFields(const LNDocument &document, QStringList *attachmentNames,
                                             QStringList *attachmentSizes);
    static GroupFields ReadGroupFields(const LNDocument &document, QStringList *attachmentNames,
                                       QStringList *attachmentSizes);
    static TaskFields ReadTaskFields(const LNDocument &document, QStringList *attachmentNames,
                                     QStringList *attachmentSizes);
    static JournalFields ReadJournalFields(const LNDocument &document, QStringList *attachmentNames,
                                           QStringList *attachmentSizes);
    static ContactFields ReadContactFields(const LNDocument &document, QStringList *attachmentNames,
                                           QStringList *attachmentSizes);

    // ---- Written directly by the main frame ----

    CEngineClient *m_pEngineClient = nullptr; // engine client of the current target job
    quint8 m_bShowViewsDefault = 0;           // list views when the caller leaves it open

    // ==== Conversion and saving (defined in src/export/notes_source_*.cpp) ====
    // Appends the text and CR LF as one line to the program log "log.txt" in the
    // system temporary folder, one byte per character in text mode (a character
    // above U+00FF as "?", so that the line keeps its end). The log is
    // a work file (platform/folders/work_file.h): a FIFO, a device or a link
    // under its name is refused at once. False with *failure (naming the file)
    // when the line could not be written; the log must never stop a run.
    static bool WriteLog(const QString &text, QString *failure = nullptr);
    // A line of an item or folder that did not arrive whole: to the program log
    // and to the main frame's migration log. A program log that cannot be
    // written is named in the migration log, once until it can be again.
    void WriteLossLog(const QString &text);
    // Documents of one folder into the engine, one at a time. With a refusal
    // (the engine refused the folder's target folder) nothing is sent: every
    // document the job would save counts as not saved and is logged with it.
    // Once the engine has ended nothing is sent either: every document left
    // that the job would save counts as not saved, in m_nItemsLeftAtEngineEnd.
    int SaveFolderItems(const QString &folderPath, const QString &refusal = QString());
    void SaveEmail(const QString &refusal = QString());
    // The work folder the item files go into: the one the save loop or the
    // preview resolved last, else resolved now. "" when it cannot be used.
    QString ItemWorkFolder();
    // Removes the work files the conversion of the last document wrote
    // (m_workFiles and the HTML converter's files), which the engine has had, and
    // forgets the MIME message read for it.
    void RemoveItemWorkFiles();
    // Body files of one document in the work folder; see notes_source_body.cpp.
    int ConvertBody(NOTEID noteId, LNDocument document, int *flags, QString *reserved, QString *text,
                    QString *html, int force);
    // True when the job has no date range or the date lies in one of them.
    bool IsInDateRanges(const QString &date) const;
    // Detaches the document's attachments into the work folder and appends their
    // list lines to m_strAttachmentList.
    // The attachment named photoName is a contact's picture (attachment_detach.h).
    void DetachAttachments(const LNDocument &document, const QString &photoName = QString());
    // The record writers: write the item files of one document and send them.
    ItemWriteResult WriteMailRecord(LNDocument document);
    ItemWriteResult WriteCalendarRecord(LNDocument document);
    ItemWriteResult WriteContactRecord(LNDocument document);
    ItemWriteResult WriteTaskRecord(LNDocument document);
    ItemWriteResult WriteJournalRecord(LNDocument document);
    ItemWriteResult WriteDistListRecord(LNDocument document);
    // Writes the document's record when the job saves its kind; nothing when it does not.
    std::optional<ItemWriteResult> WriteRecordOfKind(LNDocument document);
    // True when the job saves items of that kind (shared::ItemKind).
    bool SavesKind(int kind) const;
    // Counts the outcome of one item and logs why it was not saved, why it was
    // skipped, or what it lost on its way (m_itemLosses).
    void CountItemResult(const ItemWriteResult &result, const QString &failurePrefix);
    // What the item-writing steps need for this document: the work folder, the
    // date ranges, the attachments and the engine client.
    ItemWriteContext MakeItemWriteContext(const LNDocument &document);
    // Outcome counts of the saving run so far (items saved, refused by the
    // engine, failed before sending: unreadable or unopenable documents and
    // damaged folder rows included); cleared by ClearSaveCounts. Of the saved
    // items, m_nItemsSavedWithLoss arrived without a body or an attachment they
    // hold. Skipped items were left out on purpose (outside the job's date ranges,
    // a calendar entry without a start); they count in none of the others.
    int m_nItemsSaved = 0;
    int m_nItemsNotSaved = 0;
    int m_nItemsFailed = 0;
    int m_nItemsSavedWithLoss = 0;
    int m_nItemsSkipped = 0;
    // Of the items not saved, those the file still held when its engine had
    // ended: none of them was sent, and they are logged in one line
    // (WriteEngineEndLine), not one each.
    int m_nItemsLeftAtEngineEnd = 0;
    void ClearSaveCounts();
    // Whether the engine of the current target has ended (engine_client.h).
    bool EngineEnded() const;
    // The one line that counts the items the file still held when its engine
    // ended, with the engine's end; nothing when there are none.
    void WriteEngineEndLine();
    // The body files the conversion of the current document wrote into the work
    // folder, and whether the Notes HTML converter left its files there: exactly
    // these are removed after the document (RemoveItemWorkFiles). The folder is
    // resolved and checked once per saved folder, and once per preview.
    ferry::WrittenFiles m_workFiles;
    bool m_bConverterFilesWritten = false;
    // What the document being saved lost on its way, one text each: a body or an
    // attachment that could not be read or written. The body conversion and the
    // attachment detaching add to it; the save loop clears it for every document.
    QStringList m_itemLosses;
    // Why the last body conversion returned 0 for a body file it could not write,
    // naming the file; empty when it did not.
    QString m_strBodyFileError;
    // Why the program log could not be written, as the migration log was last
    // told for this source file; empty while it is written.
    QString m_strProgramLogFailure;
    // A new source file: the contact, calendar and task folder kinds count as not
    // saved yet, so its folders of those kinds are saved too, and no folder counts
    // as saved; a refused program log is named again.
    void StartSourceFile();
    // Size of a file in bytes, -1 when it cannot be read; replaceable by tests.
    std::function<qint64(const QString &path)> m_fileSizeOf;
    // The preview of one document of the open database: the page of its main
    // fields followed by its body text, or for a body stored as HTML the HTML
    // itself (then also written as "ch111.html" into the system temporary folder
    // for the browser control). *previewCode receives the kind shown (0 mail,
    // 1 calendar, 2 task, 3 contact, 4 journal, 5 group or other); *isHtml 1 for
    // an HTML body. The kind's field reader appends the attachments' names and
    // sizes. "" when stopped or when the document cannot be opened.
    // A stop is seen before the large-body question, after it and during the
    // body conversion: a stopped preview asks nothing more and leaves none of
    // the files its conversion wrote. Besides the stop of the Notes loops, a
    // preview may have a stop of its own, `left` (set from any thread once the
    // user has left the preview; null for none).
    QString BuildItemPreview(NOTEID noteId, int *previewCode, int *isHtml, QStringList *attachmentNames,
                             QStringList *attachmentSizes, const QString &reserved,
                             const std::atomic<bool> *left = nullptr);
    // The question asked before a large rich-text body is converted for the
    // preview (not owned); without one the body is converted unasked.
    void SetPreviewSizeQuestion(IPreviewSizeQuestion *question) { m_pPreviewSizeQuestion = question; }

protected:
    IPreviewSizeQuestion *m_pPreviewSizeQuestion = nullptr;

private:
    // The end of a stopped preview: the conversion's files go, the document is
    // closed; "".
    QString LeaveStoppedPreview(LNDocument &document);
    // Whether the preview being built is to stop: the Notes loops' stop (waiting
    // while they are held), the preview's own, or the rich text's stop question
    // having said so.
    bool PreviewStopped();
    // The own stop of the preview being built (BuildItemPreview), or null.
    const std::atomic<bool> *m_pPreviewLeft = nullptr;
    // The question the rich text's work of the preview being built asks
    // between its blocks, or null.
    const richtext::StopQuestion *m_pPreviewStop = nullptr;

public:
    // ==== End of conversion and saving ====

protected:
    // Polls the stop gate (waiting while it is held).
    bool StopRequested() { return m_stop.Poll(); }
    // How many damaged rich-text items this thread has read as far as they go.
    static int DamagedRichTextCount();
    // Saves the folder at index i of m_viewFolders; see SaveFolderItems.
    int SaveFolderAt(LNINT index, const QString &listKey, const QString &refusal);
    // Stores the Notes message of the status as the last error.
    void SetNotesError(LNSTATUS status);
    // Closes the class-library database and the C-interface handle, if open.
    void CloseDatabase();

    // Session and errors.
    QString m_strLastError;
    int m_bSessionOpen = 0;
    int m_bDatabaseOpen = 0;
    LNSTATUS m_nLastStatus = 0;
    LNNotesSession m_session;

    // The open database (path and server as opened), its folders and views, and
    // the folder whose documents are listed or saved.
    LNDatabase m_database;
    QString m_strDatabasePath;
    QString m_strDatabaseServer;
    LNViewFolderArray m_viewFolders;
    LNViewFolder m_viewFolder;
    // Indexes in m_viewFolders of the folders the save loop has had since the
    // folders were listed: two folders of one name are each saved once.
    QSet<LNINT> m_savedFolders;

    // The current document of the save loop.
    LNDocument m_document;
    NOTEID m_noteId = 0;
    QString m_strCreatedDate;
    QString m_strAttachmentList;
    // The MIME message of the document whose body the conversion read from it
    // (ReadMimeMessage): its files beside the text go with the attachments.
    std::optional<QByteArray> m_mimeMessage;
    QString m_strItemSummary;

    // The same database through the C interface, and why it did not open.
    notesapi::DBHANDLE m_hDb = 0;
    int m_bDbHandleOpen = 0;
    QString m_strDbHandleError;

    // The main frame and its job settings (not owned). Null, 0 and empty until the
    // first saving run sets them: a preview can come earlier and must cope.
    INotesMainFrame *m_pMainFrame = nullptr;
    // Set on the user-interface thread, also while a preview the user has left
    // still converts its body, which reads it.
    std::atomic<int> m_nSavingMode = 0;
    int m_bMarkUnread = 0;
    const QStringList *m_pRangeStartDates = nullptr;
    const QStringList *m_pRangeEndDates = nullptr;
    const QStringList *m_pContactFolders = nullptr;
    const QStringList *m_pCalendarFolders = nullptr;
    const QStringList *m_pTaskFolders = nullptr;
    int m_bContactsSaved = 0;
    int m_bCalendarSaved = 0;
    int m_bTasksSaved = 0;

    // Wizard controls (not owned; null when none).
    IProgressBar *m_pItemProgress = nullptr;
    IProgressBar *m_pStepProgress = nullptr;
    IFolderTree *m_pFolderTree = nullptr;
    IWaitDialog *m_pWaitDlg = nullptr;

    // Item preview.
    int m_bAskLargePreview = 1;
    int m_bShowLargePreview = 1;

    StopGate m_stop;
    std::mutex m_turn;
};

// The index of a folder's or view's image in the folder tree's image list, by its
// exact name ("($Inbox)" 8, "($Sent)" 10, ...); other names get 2 when they have
// entries, 1 when not.
int TreeIconIndex(const QString &name, int entryCount);
