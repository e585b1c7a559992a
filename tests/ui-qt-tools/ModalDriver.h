#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace test {

// Watches for a modal window of type T while the code under test runs it, and calls act on it
// until act returns true. The watch ends with the driver.
template <class T> class ModalDriver {
public:
    explicit ModalDriver(std::function<bool(T&)> aAct) : act(std::move(aAct)) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
                ++seen;
                if (act(*window))
                    timer.stop();
            }
        });
        timer.start(5);
    }
    int Seen() const { return seen; }

private:
    std::function<bool(T&)> act;
    QTimer timer;
    int seen = 0;
};

} // namespace test
