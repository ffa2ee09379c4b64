#pragma once
// Inside the report engine: compiled expressions and the band tree of a
// loaded template. Not for use outside platform/report.

#include "RepReport.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace rep_detail {

// One node of an expression tree.
struct TExprNode {
    enum class TOp : uint8_t { Const, Name, Field, Not, And, Or, Equal, NotEqual };
    TOp Op = TOp::Const;
    QVariant Value;  // Const
    QString Name;    // Name: as written; Field: the dataset
    QString Folded;  // Name: case-folded; Field: the dataset case-folded
    QString Field;   // Field: as written
    QString FieldFolded; // Field: trimmed and case-folded
    std::unique_ptr<TExprNode> A;
    std::unique_ptr<TExprNode> B;
};

// What an expression reads its names from.
class IExprScope {
public:
    virtual ~IExprScope() = default;
    // The value of a plain name (a Name node).
    virtual QVariant NameValue(const TExprNode &node) = 0;
    // The value of a dataset field (a Field node).
    virtual QVariant FieldValue(const TExprNode &node) = 0;
};

class TExpr {
public:
    // Throws TReportError with the reason (no file or line) on a bad text.
    static TExpr Compile(const QString &text);
    QVariant Evaluate(IExprScope &scope) const;
    bool IsEmpty() const { return !FRoot; }

private:
    std::shared_ptr<const TExprNode> FRoot;
};

// The value as a condition: true, a number other than 0, a text not empty.
bool ExprTruth(const QVariant &value);
// The value as printed text.
QString ExprText(const QVariant &value);

// A memo's text: literal pieces and expressions in order.
class TMemoText {
public:
    // Throws TReportError on an unclosed "[" or a bad expression.
    static TMemoText Compile(const QString &source);
    QString Evaluate(IExprScope &scope) const;
    // With the text of every value the expressions give written by `text`.
    QString Evaluate(IExprScope &scope, const std::function<QString(const QVariant &value)> &text) const;

private:
    struct TPiece {
        QString Literal;
        TExpr Expr;
    };
    std::vector<TPiece> FPieces;
};

// An object of a template with what it evaluates.
struct TTemplateObject {
    TReportObject Object;
    TMemoText Text;       // memo
    TExpr VisibleExpr;    // empty: always visible
};

struct TTemplateBand {
    TBandKind Kind = TBandKind::MasterData;
    QString Name;
    double Height = 0;
    TExpr VisibleExpr;
    bool StartNewPage = false;
    bool KeepTogether = false;
    bool Reprint = false;
    bool PrintOnFirstPage = true;
    QString DataSet;
    TExpr Condition;
    QStringList Functions;
    std::vector<TTemplateObject> Objects;
    std::unique_ptr<TTemplateBand> Child;
    // Data bands.
    std::unique_ptr<TTemplateBand> Header;
    std::unique_ptr<TTemplateBand> Footer;
    // Group headers, outer first; each holds its footer in Footer.
    std::vector<std::unique_ptr<TTemplateBand>> Groups;
    std::vector<std::unique_ptr<TTemplateBand>> Details;
};

} // namespace rep_detail

struct TReportPage::TBands {
    std::unique_ptr<rep_detail::TTemplateBand> PageHeader;
    std::unique_ptr<rep_detail::TTemplateBand> PageFooter;
    std::unique_ptr<rep_detail::TTemplateBand> ReportTitle;
    std::unique_ptr<rep_detail::TTemplateBand> ReportSummary;
    std::unique_ptr<rep_detail::TTemplateBand> ColumnHeader;
    std::unique_ptr<rep_detail::TTemplateBand> ColumnFooter;
    std::vector<std::unique_ptr<rep_detail::TTemplateBand>> Masters;
};
