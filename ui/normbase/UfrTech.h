#pragma once
// The technical part of a basis code: the frame TfrTech (the page
// "Техническая часть" of the normative base window), its modal window
// TfmTech and LoadHtml2, which puts an HTML text into a view.

#include "UClassVidZatrat.h"

#include <QDialog>
#include <QString>
#include <QWidget>


class QAction;
class QTextBrowser;
class QToolBar;

// Shows the HTML text in the view; an error is raised again as
// "Ошибка при загрузке html" with the cause on a second line.
void LoadHtml2(QTextBrowser *view, const QString &html);

// The sections of a technical part.
inline constexpr int TechSections[] = {10, 20, 30, 50, 40};

class TfrTech : public QWidget {
public:
    explicit TfrTech(QWidget *parent = nullptr);

    void Init() { FCurrentType = 10; }
    // Shows the section of the technical part of the code; a section other
    // than 10, 20, 30, 40, 50 keeps the current one.
    void LoadTech(const QString &obosnov, TVidIzisk vidIz, int section);

    QString CurrentObosnov() const { return FCurrentObosnov; }
    int CurrentType() const { return FCurrentType; }
    int CurrentTchCode() const { return FCurrentTchCode; }
    // How many times a document was put into the view (tests).
    int LoadCount() const { return FLoadCount; }
    QTextBrowser *View() const { return wbTech; }
    QAction *SectionAction(int section) const;
    QAction *ExpandAction() const { return actExpand; }

private:
    QString FCurrentObosnov;
    TVidIzisk FCurrentVidIz = viNone;
    int FCurrentType = 10;
    int FCurrentTchCode = 0;
    int FLoadCount = 0;
    QToolBar *tbTech = nullptr;
    QAction *actExpand = nullptr;
    QAction *actWord = nullptr;
    QAction *actSave = nullptr;
    QAction *FSections[5] = {};
    QTextBrowser *wbTech = nullptr;
};

class TfmTech : public QDialog {
public:
    explicit TfmTech(QWidget *parent = nullptr);
    void LoadTech(const QString &obosnov, TVidIzisk vidIz, int section) { fr->LoadTech(obosnov, vidIz, section); }
    TfrTech *Frame() const { return fr; }

private:
    TfrTech *fr = nullptr;
};

