#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <QComboBox>

namespace velkora::data {
class Dataset;
}

namespace velkora::registers {

// A drop-down list of fixed choices bound to a field: each line shows a text
// and writes its value (a job title as itself, a group's name writing its
// code). A value the list does not hold shows as no choice. A pick puts the
// record into edit and writes at once.
class ChoiceControl : public QObject {
    Q_OBJECT

public:
    struct Choice {
        QString text;
        QVariant value;
    };

    ChoiceControl(data::Dataset& dataset, const QString& field, QComboBox* box,
                  QObject* parent = nullptr);

    // The rows of a table as choices showing nameField and writing
    // codeField, in Portuguese order of their names.
    static QList<Choice> choicesFrom(data::Dataset& table, const QString& nameField,
                                     const QString& codeField);

    // Replaces the choices, shown in the given order.
    void setChoices(const QList<Choice>& choices);
    // Shows the current record's value.
    void show();
    QComboBox* box() const { return m_box; }

signals:
    // A pick the dataset refused, with its message.
    void refused(const QString& message);

private:
    void onActivated(int index);

    QPointer<data::Dataset> m_dataset;
    QString m_field;
    QPointer<QComboBox> m_box;
    bool m_showing = false;
};

} // namespace velkora::registers
