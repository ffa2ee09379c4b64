#pragma once

// The borderless drop-down list of names that formula editors show at the
// text caret. The opener fills it, sets FOpenType and shows it; whenever the
// list hides it calls the opener back with FOpenType and the opener reads
// CurVar (empty when the user left without choosing).

#include <QStringList>
#include <QWidget>

#include <functional>

class QListWidget;

class TfmDopZatHint : public QWidget {
public:
    // onHidden is called with FOpenType each time the list hides.
    TfmDopZatHint(QWidget *owner, std::function<void(int openType)> onHidden);

    // The list gets the lines and the first is selected.
    void LoadVars(const QStringList &lines);

    int FOpenType = 0;
    QString CurVar;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Choose();

    QListWidget *lbVars;
    std::function<void(int)> FOnHidden;
};
