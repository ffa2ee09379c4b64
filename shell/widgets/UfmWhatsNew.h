#pragma once
// The what's-new window: the notes of the installed version
// ("Help/Add/wtn.htm" in the program's folder), shown once after login
// until the user declines them, and on demand. Declining moves the notes to
// "wtn.old"; a later installation that brings new notes shows the window
// again. No other state exists.

#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;
class QTextBrowser;
class QTextDocument;

class TfmWhatsNew : public QDialog {
public:
    explicit TfmWhatsNew(QWidget *owner = nullptr);

    QTextBrowser *viewer = nullptr;
    QCheckBox *chDel = nullptr;
    QPushButton *BitBtn1 = nullptr; // "Печать"
    QPushButton *BitBtn2 = nullptr; // "Выход"

    // Prints the notes (pages 1 to 100); tests record instead of printing.
    static void SetPrinter(std::function<void(QTextDocument &document)> printer);

private:
    void BitBtn1Click();
};

// The notes file of the program's folder (empty: the running program's).
QString WhatsNewFileName(const QString &programFolder = QString());

// Shows the notes: at login (Always false) only when "wtn.htm" exists, with
// the box "Больше не показывать это окно"; on demand (Always true) the
// ".old" notes when the new ones are gone, without the box. A ticked box
// moves the notes to the ".old" name. Errors are swallowed.
void ShowWhatsNew(QWidget *owner, bool Always, const QString &programFolder = QString());
