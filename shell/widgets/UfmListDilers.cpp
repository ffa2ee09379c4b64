/*
 * Shows a modal About dialog made of a generated HTML page and a version line. ShowListOfDilers
 * creates the window, has BuildPage compose the HTML into FPage and then runs it; the text reaches
 * the viewer when showEvent calls PageChange(0). BuildPage must therefore come before exec, or the
 * viewer is given an empty page. The page body uses the language read in the constructor, while
 * the version line reads it again at each show.
 */
#include "UfmListDilers.h"

#include "Translation.h"
#include "UClassLogFile.h"
#include "UConstStr.h"
#include "UShellLinks.h"
#include "UXMLNews.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTabBar>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Each language other than "uk" counts as Russian. The result indexes stClientDateVersion, so it
// has to stay 0 or 1.
int InterfaceLang() { return CurrentLanguage() == QLatin1String("uk") ? 1 : 0; }

// The program's names, by product.
QString ProductName(int product)
{
    // Any product number but 1 gets the second name; there is no error for an unknown one.
    return product == 1 ? QStringLiteral("БОРВИНА") : QStringLiteral("БОРВИНА-Админ");
}

// What the program does, by language.
QString ProductDescription(int lang)
{
    return lang == 1 ? QStringLiteral("Програмний комплекс для складання кошторисної документації на проєктні та "
                                      "вишукувальні роботи, експертизу, обстеження будівель і споруд.")
                     : QStringLiteral("Программный комплекс для составления сметной документации на проектные и "
                                      "изыскательские работы, экспертизу, обследование зданий и сооружений.");
}

QString ConsultationText(int lang)
{
    return lang == 1 ? QStringLiteral("Консультації з роботи програми надає служба підтримки у робочі дні з 9:00 "
                                      "до 18:00.")
                     : QStringLiteral("Консультации по работе программы предоставляет служба поддержки в рабочие "
                                      "дни с 9:00 до 18:00.");
}

QPixmap ProgramIcon()
{
    QIcon icon = QApplication::windowIcon();
    // An application without a window icon gets the style's computer icon, so that the page
    // doesn't show an empty picture.
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    return icon.pixmap(48, 48);
}

} // namespace

QString AboutVersionText()
{
    const int lang = InterfaceLang();
    return Tr(QStringLiteral("Версия")) + QLatin1Char(' ') + ProgramVersionText + QLatin1Char(' ') +
           Tr(QStringLiteral("от")) + QLatin1Char(' ') + stClientDateVersion[lang];
}

TfmListDilers::TfmListDilers(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmListDilers"));
    FLang = InterfaceLang();
    setWindowTitle(Tr(QStringLiteral("О программе")));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // BuildPage computes its margin from this width before the window is shown, so the size must
    // be fixed here and not left to the layout.
    setFixedSize(619, 512);

    RzTabControl1 = new QTabBar(this);
    RzTabControl1->setObjectName(QStringLiteral("RzTabControl1"));
    RzTabControl1->addTab(Tr(QStringLiteral("О программе")));
    RzTabControl1->setVisible(false);
    viewer = new QTextBrowser(this);
    viewer->setObjectName(QStringLiteral("viewer"));
    // Otherwise the browser would try to load a clicked link as its own page; the click goes to
    // OpenWebLink instead.
    viewer->setOpenLinks(false);
    viewer->document()->setDefaultFont(QFont(QStringLiteral("Verdana")));
    connect(viewer, &QTextBrowser::anchorClicked, this, [](const QUrl &url) { OpenWebLink(url.toString(), true); });
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The label stays hidden and only keeps the pixmap that BuildPage puts on the page.
    Image1->setPixmap(ProgramIcon());
    Image1->setVisible(false);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnBottom"));
    lb_upg = new QLabel(bottom);
    lb_upg->setObjectName(QStringLiteral("lb_upg"));
    lbMaker = new QLabel(Tr(QStringLiteral("Разработчик: ООО «Ольвента»")), bottom);
    lbMaker->setObjectName(QStringLiteral("lbMaker"));
    auto *bl = new QHBoxLayout(bottom);
    bl->addWidget(lb_upg);
    bl->addStretch();
    bl->addWidget(lbMaker);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RzTabControl1);
    layout->addWidget(viewer, 1);
    layout->addWidget(bottom);
}

void TfmListDilers::BuildPage(int product)
{
    FProduct = product;
    // The left margin puts the text 20 pixels inside the start of the 80% rule. For the fixed
    // width 619: w = 615, r = 492, left = 123 / 2 + 20 = 81.
    const int w = width() - 4;
    const int r = static_cast<int>(std::lround(0.8 * w));
    const int left = (w - r) / 2 + 20;
    // The img tag finds "icon.bmp" among the document's resources, so no such file is needed on
    // disk.
    viewer->document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("icon.bmp")),
                                    Image1->pixmap().toImage());
    FPage = QStringLiteral("<html><head><style>p.about {margin-left: %1px; margin-top: 10px; margin-bottom: 4px; "
                           "text-align: left}</style></head><body bgcolor=\"#FFFBF7\">"
                           "<div align=\"center\"><img src=\"icon.bmp\"><hr width=\"80%\" size=\"1\" "
                           "color=\"#266337\"></div>")
                .arg(left);
    FPage += QStringLiteral("<p class=\"about\"><b>") + ProductName(product).toHtmlEscaped() +
             QStringLiteral("</b></p>");
    FPage += QStringLiteral("<p class=\"about\">") + ProductDescription(FLang).toHtmlEscaped() + QStringLiteral("</p>");
    FPage += QStringLiteral("<p class=\"about\">") + ConsultationText(FLang).toHtmlEscaped() + QStringLiteral("</p>");
    FPage += QStringLiteral("</body></html>");
}

void TfmListDilers::showEvent(QShowEvent *event)
{
    lb_upg->setText(AboutVersionText());
    PageChange(0);
    QDialog::showEvent(event);
}

void TfmListDilers::PageChange(int index)
{
    // Index 4 closes the window, 0 to 3 show the same FPage, and other values are ignored.
    if (index == 4) {
        close();
        return;
    }
    if (index < 0 || index > 3)
        return;
    viewer->setHtml(FPage);
    viewer->setFocus();
}

void ShowListOfDilers(QWidget *owner, int product)
{
    // A standard exception while building or running the window ends up in the log and the caller
    // goes on as if the window had been closed.
    try {
        TfmListDilers form(owner);
        form.BuildPage(product);
        form.exec();
    } catch (const std::exception &e) {
        LogFile->Write(QStringLiteral("ShowListOfDilers: ") + QString::fromUtf8(e.what()));
    }
}
