#pragma once

#include "printing/print_error.h"
#include "printing/printer_backend.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// A spooler for the character printer's tests: records what reaches it and
// answers from a script (refuse the printer, fail the n-th write, report
// these job states in turn).
class ScriptedBackend final : public velkora::printing::PrinterBackend {
public:
    using Phase = velkora::printing::JobStatus::Phase;

    // What the test can set before a job starts.
    QString refuseWith;      // startJob throws this
    int failWriteNumber = 0; // the n-th write throws (1-based); 0 never
    QList<velkora::printing::JobStatus> states{{Phase::Completed, {}}}; // the last repeats
    velkora::printing::PrinterList installed{true, {QStringLiteral("Caixa-01")}};

    // What the test can look at afterwards.
    int jobsStarted = 0;
    QStringList titles;
    QByteArray received;
    bool finished = false;
    bool withdrawn = false; // destroyed before finish
    int statusAsked = 0;

    std::unique_ptr<velkora::printing::RawPrintJob> startJob(const QString& printer,
                                                             const QString& title) override {
        if (!refuseWith.isEmpty())
            throw velkora::printing::PrintError(refuseWith.arg(printer));
        ++jobsStarted;
        titles << title;
        return std::make_unique<Job>(*this, printer);
    }

    velkora::printing::PrinterList printers() override { return installed; }

private:
    class Job final : public velkora::printing::RawPrintJob {
    public:
        Job(ScriptedBackend& owner, QString printer)
            : m_owner(owner), m_printer(std::move(printer)) {}
        ~Job() override {
            if (!m_owner.finished)
                m_owner.withdrawn = true;
        }
        void write(QByteArrayView bytes) override {
            if (++m_writes == m_owner.failWriteNumber)
                throw velkora::printing::PrintError(
                    QStringLiteral("Falha ao imprimir em \"%1\": falha de escrita.")
                        .arg(m_printer));
            m_owner.received.append(bytes);
        }
        void finish() override { m_owner.finished = true; }
        velkora::printing::JobStatus status() override {
            const auto& states = m_owner.states;
            return states.at(std::min<qsizetype>(m_owner.statusAsked++, states.size() - 1));
        }

    private:
        ScriptedBackend& m_owner;
        QString m_printer;
        int m_writes = 0;
    };
};
