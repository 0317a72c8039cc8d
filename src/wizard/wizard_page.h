#pragma once

// CFenraCommonBaseView: the base of the three wizard pages. It gives every page
//  - the step panel: a 200-pixel strip at the left that lists the three steps,
//    marks the current one, ticks the ones before it and shows a picture below;
//  - five navigation buttons (Next, Back, Exit, Stop, Preview) at fixed places
//    from the page's corners; Next and Stop share one place;
//  - texts and buttons sized from the page's font: never smaller than their
//    first design, larger where a font needs more;
//  - six hooks, in this order: OnNext, OnBack, OnExit, OnStop, OnPreview and
//    OnPageActivated. A button's click runs its hook; the main view runs
//    OnPageActivated each time it shows the page. A hook a page does not
//    override does nothing.
//
// The keys of the main window reach the page of the current step through
// OnForwardedKey; PreTranslateKey sees the keys pressed while the focus is inside
// the page first. Both return true when the page acted on the key.

#include "wizard/controls/tool_button.h"

#include <QStringList>
#include <QWidget>

class CMainFrame;
class QKeyEvent;
class QPainter;

class CFenraCommonBaseView : public QWidget
{
    Q_OBJECT
public:
    explicit CFenraCommonBaseView(CMainFrame &frame, QWidget *parent = nullptr);

    // ---- The hooks ----
    virtual void OnNext() {}
    virtual void OnBack() {}
    virtual void OnExit() {}
    virtual void OnStop() {}
    virtual void OnPreview() {}
    virtual int OnPageActivated() { return 1; }

    // ---- Keys ----
    // A key the main frame passed on while this page's step is current; `alt` for
    // a key pressed with Alt.
    virtual bool OnForwardedKey(int key, bool alt);
    // A key pressed while the focus is inside the page, before the main frame sees it.
    virtual bool PreTranslateKey(QKeyEvent *event);

    // ---- Operations for the pages ----
    void AddStep(const QString &title, const QString &description);
    void SetCurrentStep(int index);
    void ShowNext();
    void HideNext();
    void ShowBack();
    void HideBack();
    void ShowExit();
    void HideExit();
    void ShowStop();
    void HideStop();
    void ShowPreview();
    void HidePreview();
    // The Next button becomes the page's Migrate button.
    void SetNextToExport();

    CToolButton *NextButton() const { return m_btnNext; }
    CToolButton *BackButton() const { return m_btnBack; }
    CToolButton *ExitButton() const { return m_btnExit; }
    CToolButton *StopButton() const { return m_btnStop; }
    CToolButton *PreviewButton() const { return m_btnPreview; }

    CMainFrame &Frame() const { return m_frame; }
    // Whether the widget is this page or inside it.
    bool Contains(const QWidget *widget) const;

    // Where the step panel shows each step's title and description, as tall as
    // the page's font needs; and its picture below them, empty when the texts
    // leave no room for it.
    struct StepPlace {
        QString titleText;
        QRect title;
        QString descriptionText;
        QRect description;
    };
    QList<StepPlace> StepPlaces() const;
    QRect StepPictureRect() const;

    // The smallest height at which the page shows all it holds at that width:
    // its step panel's texts, and what a page adds.
    virtual int MinimumPageHeight(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The second painting: the step panel beside a framed content area (the
    // folder selection page), whose white band at the top is topBand pixels high.
    void UseFramedBackground(int topBand);
    // The top of the white band along the bottom of the framed painting, above
    // the navigation buttons.
    int BottomBandTop() const;
    // Where the Next button and the Preview button go on a page of that size.
    QRect NextButtonPlace(QSize page) const;
    QRect PreviewButtonPlace(QSize page) const;

private:
    void DrawFramedBackground(QPainter &painter);
    void DrawStepPanel(QPainter &painter);
    // StepPictureRect for the step places given.
    QRect PictureRectBelow(const QList<StepPlace> &places) const;
    void PlaceButtons();

    CMainFrame &m_frame;
    QStringList m_arrStepTitles;
    QStringList m_arrStepDescriptions;
    int m_nCurrentStep = 0;
    // 0: the first painting; else the framed one with its top band.
    int m_nFramedTopBand = 0;
    CToolButton *m_btnPreview;
    CToolButton *m_btnNext;
    CToolButton *m_btnBack;
    CToolButton *m_btnStop;
    CToolButton *m_btnExit;
};
