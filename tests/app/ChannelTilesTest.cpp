// Eight channel windows tiled in the main window on the small screens of the stations, with the desktop's usual
// font sizes: every panel of a window's status line shows its whole text inside the window, the notice of a stopped
// analysis included, and the transmittance axis is labelled at round percentages.
#include "app/mainwindow/MainForm.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/ChannelWindow.h"
#include "foundation/shell/WindowRegistry.h"
#include "pesticide/ChannelReadings.h"
#include "pesticide/forms/CheckPesticideChild.h"
#include "pesticide/forms/RegisterChannelWindows.h"
#include "tests/app/FakeComponent.h"
#include "tests/app/MainWindowFixture.h"

#include <QApplication>
#include <QChart>
#include <QDeadlineTimer>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QTime>
#include <QValueAxis>

#include <algorithm>

namespace {

// Where a widget lies in the channel window.
QRect rectIn(const QWidget *widget, const QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The numbers beside the plot on its left: the transmittance labels, from the top down.
QList<QGraphicsTextItem *> transmittanceLabels(QChart *chart)
{
    QList<QGraphicsTextItem *> labels;
    const QRectF plot = chart->plotArea();
    for (QGraphicsItem *item : chart->scene()->items())
        if (auto *t = dynamic_cast<QGraphicsTextItem *>(item); t && t->isVisible()) {
            bool number = false;
            t->toPlainText().toDouble(&number);
            if (number && t->sceneBoundingRect().right() <= plot.left() + 1)
                labels << t;
        }
    std::sort(labels.begin(), labels.end(), [](QGraphicsTextItem *a, QGraphicsTextItem *b) {
        return a->sceneBoundingRect().top() < b->sceneBoundingRect().top();
    });
    return labels;
}

}  // namespace

class ChannelTilesTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        for (const QString &kind : QStringList{WindowKind::CheckTask, WindowKind::MessageDownload})
            WindowRegistry::instance().registerShow(kind, [](QObject *, const QVariantList &) { return QVariant(); });
        RegisterChannelWindows(WindowRegistry::instance());
        MyReg::WriteSystemInteger(QStringLiteral("DeviceIndicator"), 2);
    }

    // Runs `check` on each of the eight channel windows of the main window maximised on both screens (less a task
    // bar and a title bar), with Qt's own default font size and the larger ones of desktop themes.
    void onEachTile(const std::function<void(TFrmCheckPesticideChild &, const std::string &where)> &check)
    {
        const QFont appFont = QApplication::font();
        for (const double points : {9.0, 11.0, 12.0}) {
            QFont font = appFont;
            font.setPointSizeF(points);
            QApplication::setFont(font);
            window = std::make_unique<TfrmMain>(std::make_unique<FakeComponent>());
            window->show();
            for (const QSize screen : {QSize(1366, 768), QSize(1600, 1000)}) {
                window->resize(screen - QSize(0, 68));
                QTest::qWait(50);
                for (int channel = 1; channel <= 8; ++channel) {
                    auto *w = qobject_cast<TFrmCheckPesticideChild *>(window->FindChannelWindow(channel));
                    ASSERT_TRUE(w) << channel;
                    check(*w, QStringLiteral("%1x%2 %3pt channel %4: ")
                                  .arg(screen.width())
                                  .arg(screen.height())
                                  .arg(points)
                                  .arg(channel)
                                  .toStdString());
                }
            }
            window.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QApplication::setFont(appFont);
    }

};

TEST_F(ChannelTilesTest, EightTiledChannelChartsShowWholeTimeLabelsOnSmallScreens)
{
    // What a channel's chart shows: every visible text, and the numbers under the plot (the time labels).
    struct Shown {
        QStringList texts, timeLabels;
    };
    auto shown = [](TFrmCheckPesticideChild &w) {
        Shown s;
        const QRectF plot = w.Chart1->plotArea();
        for (QGraphicsItem *item : w.Chart1->scene()->items())
            if (auto *t = dynamic_cast<QGraphicsTextItem *>(item); t && t->isVisible()) {
                s.texts << t->toPlainText();
                bool number = false;
                t->toPlainText().toDouble(&number);
                if (number && t->scenePos().y() > plot.bottom())
                    s.timeLabels << t->toPlainText();
            }
        return s;
    };
    onEachTile([&shown](TFrmCheckPesticideChild &w, const std::string &tile) {
        // A run of 20 minutes on the last channel widens its time axis.
        if (w.ChannelNo() == 8)
            w.Chart1->axes(Qt::Horizontal).first()->setMax(1200);
        // The chart lays itself out again after a resize or a new range, in more than one pass: read it once it
        // shows what it should, or at the end of a generous wait.
        auto whole = [](const Shown &s) {
            return !s.texts.join(QLatin1Char('|')).contains(QStringLiteral("..."))
                   && s.texts.contains(QStringLiteral("采样时刻(s)")) && s.timeLabels.size() >= 3;
        };
        QDeadlineTimer settled(5000);
        while (!whole(shown(w)) && !settled.hasExpired())
            QTest::qWait(20);
        const Shown s = shown(w);
        const std::string where = tile + s.texts.join(QLatin1Char('|')).toStdString();
        // Nothing of the chart is cut short: titles and labels are whole, and the time axis is labelled.
        EXPECT_FALSE(s.texts.join(QLatin1Char('|')).contains(QStringLiteral("..."))) << where;
        EXPECT_TRUE(s.texts.contains(QStringLiteral("采样时刻(s)"))) << where;
        EXPECT_GE(s.timeLabels.size(), 3) << where;
    });
}

TEST_F(ChannelTilesTest, EveryStatusPanelShowsItsWholeTextInsideItsTile)
{
    onEachTile([](TFrmCheckPesticideChild &w, const std::string &where) {
        // The widest texts of a long run: readings around 100 %, hundreds of points, and the notice of a stop.
        const auto panel = [&w](int n) { return w.findChild<QLabel *>(QStringLiteral("StatusPanel%1").arg(n)); };
        panel(3)->setText(ChannelReadings::PhaseText(100, 100));
        panel(5)->setText(ChannelReadings::PhaseText(100, 98.88));
        panel(6)->setText(QStringLiteral("C300"));
        panel(7)->setText(QStringLiteral("S300"));
        w.ShowStopNotice(AnalysisStop::ChannelNotice(8, QTime(23, 59, 59), AnalysisStop::Cause::LinkLost));
        QList<QWidget *> shown;
        for (int n = 0; n < 8; ++n)
            shown << panel(n);
        shown << w.StatusNotice;
        // The layouts follow the new texts once control is back in the event loop.
        const auto whole = [&] {
            for (QWidget *p : shown)
                if (!w.rect().contains(rectIn(p, &w)) || p->width() < p->minimumSizeHint().width()
                    || (p == w.StatusNotice && p->height() < w.StatusNotice->heightForWidth(p->width())))
                    return false;
            return true;
        };
        QDeadlineTimer settled(3000);
        while (!whole() && !settled.hasExpired())
            QTest::qWait(20);

        QList<QRect> taken;
        QMenuBar *menu = w.findChild<QMenuBar *>(QStringLiteral("MainMenu1"));
        for (QAction *a : menu->actions())
            taken << menu->actionGeometry(a).translated(menu->mapTo(&w, QPoint(0, 0)));
        for (QWidget *p : shown) {
            const QString name = p->objectName();
            const QRect r = rectIn(p, &w);
            EXPECT_TRUE(p->isVisible()) << where << name.toStdString();
            EXPECT_TRUE(w.rect().contains(r)) << where << name.toStdString() << " lies outside the window";
            if (p == w.StatusNotice) {
                EXPECT_GE(p->height(), w.StatusNotice->heightForWidth(p->width())) << where << "the notice is cut";
            } else {
                const auto *label = static_cast<QLabel *>(p);
                const int needed = label->pixmap().isNull()
                                       ? label->fontMetrics().horizontalAdvance(label->text())
                                       : label->pixmap().width();
                EXPECT_GE(label->contentsRect().width(), needed) << where << name.toStdString() << " is cut";
            }
            for (const QRect &other : taken)
                EXPECT_FALSE(r.intersects(other)) << where << name.toStdString() << " covers another panel";
            taken << r;
        }
    });
}

TEST_F(ChannelTilesTest, TransmittanceAxisIsLabelledAtRoundPercentages)
{
    onEachTile([](TFrmCheckPesticideChild &w, const std::string &where) {
        const auto *axis = qobject_cast<QValueAxis *>(w.Chart1->axes(Qt::Vertical).value(0));
        ASSERT_TRUE(axis);
        EXPECT_EQ(axis->min(), -2) << where;
        EXPECT_EQ(axis->max(), 102) << where;
        // The chart lays itself out again after a resize, in more than one pass.
        const auto round = [&] {
            QList<double> values;
            for (QGraphicsTextItem *t : transmittanceLabels(w.Chart1))
                values << t->toPlainText().toDouble();
            const bool onSteps = std::all_of(values.begin(), values.end(), [](double v) {
                return std::fmod(v, 25) == 0 && v >= 0 && v <= 100;
            });
            return onSteps && values.contains(0) && values.contains(100) ? values : QList<double>();
        };
        QDeadlineTimer settled(3000);
        while (round().isEmpty() && !settled.hasExpired())
            QTest::qWait(20);
        const QList<QGraphicsTextItem *> labels = transmittanceLabels(w.Chart1);
        QStringList texts;
        for (QGraphicsTextItem *t : labels)
            texts << t->toPlainText();
        const std::string shown = where + texts.join(QLatin1Char(' ')).toStdString();
        const QList<double> values = round();
        ASSERT_FALSE(values.isEmpty()) << shown;
        EXPECT_GE(values.size(), 3) << shown;
        // Evenly spaced from 100 at the top down to 0, each label clear of the next.
        const double step = values[0] - values[1];
        for (int i = 0; i + 1 < values.size(); ++i) {
            EXPECT_EQ(values[i] - values[i + 1], step) << shown;
            EXPECT_LE(labels[i]->sceneBoundingRect().bottom() - 1, labels[i + 1]->sceneBoundingRect().top()) << shown;
        }
    });
}
