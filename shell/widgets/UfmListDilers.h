#pragma once
// The About window: a page about the program (its name, what it does and
// where to get advice) and the program's version with its date.

#include <QDialog>

class QLabel;
class QTabBar;
class QTextBrowser;

class TfmListDilers : public QDialog {
public:
    explicit TfmListDilers(QWidget *owner = nullptr);

    // Builds the page for the product and the interface language.
    void BuildPage(int product);
    QString PageHtml() const { return FPage; }

    QTextBrowser *viewer = nullptr;
    QTabBar *RzTabControl1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *lb_upg = nullptr;
    QLabel *lbMaker = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void PageChange(int index);

    int FLang = 0;
    int FProduct = 1;
    QString FPage;
};

// The version line: "Версия 5.8.5 от <date>" in the interface language.
QString AboutVersionText();
// Opens the About window for the product (the main window passes 1);
// errors are swallowed.
void ShowListOfDilers(QWidget *owner, int product);
