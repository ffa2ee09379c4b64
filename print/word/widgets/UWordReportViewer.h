#pragma once
// A report shown in the desktop's word processor: the .docx is written to
// the user's temporary folder and opened with the desktop's handler; each
// save that leaves a readable .docx there goes back to the estimate's copy
// in the projects database. A save that cannot be written back is reported
// with the path of the file, which is kept.

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QUrl;

class TWordReportViewer : public QObject {
public:
    // What a save is written back through: the estimate's keys and the
    // .docx; raises on failure.
    using TWriteBack = std::function<void(const QString &projectId, const QString &estimId, const QByteArray &docx)>;

    explicit TWordReportViewer(QObject *parent = nullptr);
    ~TWordReportViewer() override;

    // Writes the document to the folder (the user's temporary one unless
    // set) under a name made of the title, watches it and opens it. False
    // with the reason shown when the file cannot be written or opened.
    bool Open(const QString &projectId, const QString &estimId, const QString &title, const QByteArray &docx);

    TWriteBack WriteBack;
    // The desktop's handler; tests record the files instead.
    std::function<bool(const QUrl &url)> OpenUrl;
    // Shows a message; tests record it instead.
    std::function<void(const QString &text)> ShowError;
    // The folder of the files; empty: a folder of the user's temporary one.
    QString Folder;
    // The delay after the last change of a file before it is read (ms).
    int SettleMs = 400;

    // The file of the estimate's report, empty when none is shown.
    QString FileOf(const QString &estimId) const;
    // Reads the files that changed now (tests, and the timer).
    void TakeSaves();
    // Stops watching every file.
    void Forget();

private:
    struct TShown {
        QString ProjectId;
        QString EstimId;
        QByteArray Last; // what the file held when last read or written
    };
    QString TargetFolder() const;
    void Changed(const QString &path);

    QFileSystemWatcher FWatcher;
    QTimer FSettle;
    QHash<QString, TShown> FShown; // by file path
    QStringList FPending;
};

// The viewer of the program.
TWordReportViewer &WordReportViewer();
// A file name made of a title: characters a file system refuses replaced,
// at most 80 characters, never empty.
QString ReportFileName(const QString &title);
