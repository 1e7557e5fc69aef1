#pragma once

#include "base/app_paths.h"
#include "data/dataset.h"
#include "service/comanda_window.h"
#include "service_fixture.h"
#include "support/window_typing.h"
#include "ui/scripted_prompt.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace velkora::testing {

// What the tests of the comanda window share: a fresh database, the
// scripted prompt, the window, its controls by name, and typing into it.
class ComandaWindowTest : public QObject {
protected:
    std::unique_ptr<ServiceFixture> m_fx;
    std::unique_ptr<ui::ScriptedPrompt> m_prompt;
    std::unique_ptr<ui::ScopedPrompt> m_scope;
    std::unique_ptr<service::ComandaWindow> m_window;

    // For init(): the database, the prompt, and a program folder of the
    // test's own, so its settings file is never another test's (the test
    // programs run side by side from one folder).
    void startSession(const std::optional<data::AliasConfig>& config = std::nullopt) {
        m_fx = std::make_unique<ServiceFixture>(config);
        m_prompt = std::make_unique<ui::ScriptedPrompt>();
        m_scope = std::make_unique<ui::ScopedPrompt>(*m_prompt);
        AppPaths::setProgramDir(m_fx->folder());
    }
    // The settings file (CONFIG.INI) the next window opened reads.
    void writeConfig(const QByteArray& text) { testing::writeConfig(text); }
    // For cleanup(): the window without its pending header, then a check
    // that nothing was asked that the test did not expect.
    void endSession() {
        if (m_window) {
            if (m_window->comandas().isEditing())
                m_window->comandas().cancel();
            m_window.reset();
        }
        QVERIFY2(!m_prompt->hasUnexpected(),
                 qPrintable(m_prompt->texts().join(QLatin1String(" | "))));
        m_scope.reset();
        m_prompt.reset();
        m_fx.reset();
        AppPaths::resetProgramDir();
    }

    template <typename T> T* child(const char* name) {
        return testing::namedChild<T>(m_window.get(), name);
    }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(name); }
    QPushButton* button(const char* name) { return child<QPushButton>(name); }

    // A new comanda through F5, the question answered Yes.
    void newComanda() {
        m_prompt->answer(ui::Answer::Yes);
        QTest::keyClick(m_window.get(), Qt::Key_F5);
        QCOMPARE(m_window->comandas().state(), data::Dataset::State::Edit);
    }
    static void retype(QLineEdit* e, const QString& text) { testing::retype(e, text); }
    void typeCode(const QString& code, const QString& quantity = QStringLiteral("01")) {
        retype(edit("mskQuantidade"), quantity);
        retype(edit("mskCodigo"), code);
        QTest::keyClick(edit("mskCodigo"), Qt::Key_Return);
    }
};

} // namespace velkora::testing
