#pragma once
// The exception family of the cost and rate model. Each class only names a
// kind of failure; the message says what happened.

#include <QString>

#include <stdexcept>

class EPIRExceptions : public std::runtime_error {
public:
    explicit EPIRExceptions(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// A coefficient that the normative database lacks.
class EKoeffNotExistInDB : public EPIRExceptions {
public:
    using EPIRExceptions::EPIRExceptions;
};

// A coefficient row that could not be read or written.
class EKoeffLoadDB : public EPIRExceptions {
public:
    using EPIRExceptions::EPIRExceptions;
};

// A coefficient that a coefficient list cannot place; raised without a
// message.
class EKoeffAdd : public EPIRExceptions {
public:
    EKoeffAdd() : EPIRExceptions(QString()) {}
    using EPIRExceptions::EPIRExceptions;
};

// The family of formula failures of rate lines; never raised itself.
class ECalcFormula : public EPIRExceptions {
public:
    using EPIRExceptions::EPIRExceptions;
};

// A coefficient formula of a rate line that the expression evaluator
// rejects.
class ECalcFormulaKoef : public ECalcFormula {
public:
    ECalcFormulaKoef() : ECalcFormula(QString()) {}
    using ECalcFormula::ECalcFormula;
};
