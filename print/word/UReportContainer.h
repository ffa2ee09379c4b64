#pragma once
// The stored form of a Word report (the bytes of REPORT.TEMPLATE and
// PROJECTREPORT.TEMPLATE): a 12-byte header of three little-endian 32-bit
// words - the signature "BDOC" (0x434F4442), the display aspect of the
// embedded object (1) and the byte count N of what follows - then N bytes,
// a compound file whose stream "Package" holds the .docx.

#include <QByteArray>

#include <stdexcept>

// Stored bytes that are not a report.
class EReportContainer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A report stored by an older installation as a binary Word document only
// (no "Package" stream): the program cannot open it; it can be made anew
// from the default template.
class ELegacyReport : public EReportContainer {
public:
    using EReportContainer::EReportContainer;
};

inline constexpr quint32 ReportSignature = 0x434F4442;
inline constexpr quint32 ReportAspect = 1;

// The stored form of the .docx.
QByteArray PackReport(const QByteArray &docx);
// The .docx of the stored form; EReportContainer for a damaged form,
// ELegacyReport for a copy without a package.
QByteArray UnpackReport(const QByteArray &stored);
