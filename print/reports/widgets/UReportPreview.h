#pragma once
// The embedded preview of prepared report pages: the page view control
// drawing the current page with the report painter at a zoom (a percentage,
// the page's width or the whole page), thumbnails of the pages or an outline
// beside it, navigation, Ctrl+wheel zoom, and a double click on a memo to
// edit its text on the prepared page.

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QListWidget;
class QSplitter;
class QStackedWidget;
class QTreeWidget;
class THexDump;
class TPreparedPages;
struct TReportObject;

class TReportPreview : public QWidget {
public:
    enum TZoomMode { zmPercent, zmPageWidth, zmWholePage };
    // An entry of the outline: a title and the page (from 0) it leads to;
    // Level 0 for a root entry.
    struct TOutlineItem {
        QString Title;
        int Page = 0;
        int Level = 0;
    };

    explicit TReportPreview(QWidget *parent = nullptr);
    ~TReportPreview() override;

    // The pages shown (the caller's; they must outlive the preview or be
    // replaced). Shows the first page.
    void SetPages(TPreparedPages *pages);
    TPreparedPages *Pages() const { return FPages; }
    // Draws again after the pages changed (thumbnails too).
    void Refresh();

    int PageCount() const;
    // The page shown, from 0.
    int PageNo() const { return FPageNo; }
    void SetPageNo(int page);
    void First();
    void Prior();
    void Next();
    void Last();

    // The zoom (1 = the sheet's real size) and how it follows the window.
    double Zoom() const { return FZoom; }
    TZoomMode ZoomMode() const { return FZoomMode; }
    // A zoom of its own (from 0.1 to 10); the mode becomes zmPercent.
    void SetZoom(double zoom);
    void SetZoomMode(TZoomMode mode);

    // Thumbnails (true) or the outline beside the page.
    void ShowThumbnails(bool thumbnails);
    bool ThumbnailsShown() const;
    void SetThumbnailWidth(int width);
    void SetOutlineWidth(int width);
    void SetOutline(const std::vector<TOutlineItem> &items);

    // The memo under a point of the page view (viewport pixels); none when
    // there is none.
    TReportObject *MemoAt(QPoint viewPos);
    // Edits the text of the memo under the point: asks EditText, gives the
    // memo the new text (broken into lines for its width) and draws again.
    // False when there is no memo or the edit was cancelled.
    bool EditMemoAt(QPoint viewPos);
    // Asks for a new text; the default shows a dialog with the text. Tests
    // answer instead.
    std::function<bool(QWidget *owner, QString &text)> EditText;

    THexDump *View() const { return FView; }

    // Told after the page shown (from 0) or the page count changed, after
    // the zoom changed, after a memo's text was edited.
    std::function<void(int page, int count)> OnPageChanged;
    std::function<void(double zoom)> OnZoomChanged;
    std::function<void(int page)> OnMemoEdited;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void PaintView(QPainter &painter);
    void ApplyZoom();
    void FillThumbnails();
    // Pixels per mm of the view's device at zoom 1.
    double ViewPixelsPerMm() const;
    QPointF PageOrigin() const;

    TPreparedPages *FPages = nullptr;
    int FPageNo = 0;
    double FZoom = 1;
    TZoomMode FZoomMode = zmPercent;
    QSplitter *FSplitter = nullptr;
    QStackedWidget *FSide = nullptr;
    QListWidget *FThumbs = nullptr;
    QTreeWidget *FOutline = nullptr;
    THexDump *FView = nullptr;
    int FThumbWidth = 150;
};

// The default editor of a memo's text: a dialog with the text; false when
// cancelled.
bool EditReportMemoText(QWidget *owner, QString &text);
