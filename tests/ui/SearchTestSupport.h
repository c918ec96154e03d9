#pragma once

// Shared by the search window tests: answering message boxes and reading the result panel.

#include "views/ResultTreeModel.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <memory>

namespace quarrow::test {

// Answers the next modal message box within a few seconds, keeping its text in text.
inline void AnswerNextMessageBox(QString& text) {
    auto* timer = new QTimer(qApp); // freed with the application if never answered
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, &text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->accept();
        } else if (++*tries < 500) {
            return;
        }
        timer->stop();
        timer->deleteLater();
    });
    timer->start(10);
}

// Runs answer on the next modal dialog of type Dialog within a few seconds.
template <typename Dialog> void AnswerNextDialog(std::function<void(Dialog&)> answer) {
    auto* timer = new QTimer(qApp); // freed with the application if never answered
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, answer] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(*dialog);
        } else if (++*tries >= 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// The model's rows below parent as "name|size|type" lines, depth first, children indented.
inline QStringList Rows(const QAbstractItemModel& model, const QModelIndex& parent = {},
                        const QString& indent = {}) {
    QStringList rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex item = model.index(row, 0, parent);
        rows.append(indent + item.data().toString() + "|" +
                    item.siblingAtColumn(1).data().toString() + "|" +
                    item.siblingAtColumn(2).data().toString());
        rows += Rows(model, item, indent + "  ");
    }
    return rows;
}

} // namespace quarrow::test
