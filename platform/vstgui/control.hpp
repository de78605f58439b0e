// Controls: views with a value, a tag and a listener.
#pragma once

#include "platform/vstgui/view.hpp"

#include <cstdint>

namespace VSTGUI {

class CControl;

class IControlListener {
public:
    virtual ~IControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    virtual void controlBeginEdit(CControl*) {}
    virtual void controlEndEdit(CControl*) {}
};

// The modifier that, with a left click alone, puts a control back to its default.
inline constexpr int32_t kDefaultValueModifier = kControl;

class CControl : public CView {
public:
    CControl(const CRect& size, IControlListener* listener = nullptr, int32_t tag = 0,
             CBitmap* background = nullptr);
    // The copy has the same listener, tag, range and values, and no open edit.
    CControl(const CControl& other);

    void draw(CDrawContext* context) override = 0;
    CView* newCopy() const override = 0;

    // Values are held within min and max; the normalized forms map that range to 0..1.
    virtual void setValue(float newValue);
    virtual float getValue() const { return value; }
    virtual void setValueNormalized(float normalized);
    virtual float getValueNormalized() const;
    virtual void setMin(float newMin) { vmin = newMin; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float newMax) { vmax = newMax; }
    virtual float getMax() const { return vmax; }
    float getRange() const { return getMax() - getMin(); }
    virtual void setDefaultValue(float newDefault) { defaultValue = newDefault; }
    virtual float getDefaultValue() const { return defaultValue; }
    virtual void setOldValue(float newOld) { oldValue = newOld; }
    virtual float getOldValue() const { return oldValue; }
    // Puts the value back within min and max.
    virtual void bounceValue();

    // Tells the listener that the value changed.
    virtual void valueChanged();
    // Edits nest; only the outermost begin and end reach the listener and the frame
    // (and through it the editor) for this control's tag.
    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return editing > 0; }
    int32_t getEditing() const { return editing; }
    // A left click alone with exactly the default-value modifier resets the value to
    // the default (when it differs) inside an edit of its own; true when it was such a click.
    virtual bool checkDefaultValue(CButtonState buttons);

    virtual void setTag(int32_t newTag) { tag = newTag; }
    int32_t getTag() const { return tag; }
    virtual void setListener(IControlListener* newListener) { listener = newListener; }
    IControlListener* getListener() const { return listener; }

    // Dirty while the value differs from the one recorded at the last setDirty(false).
    bool isDirty() const override;
    void setDirty(bool state = true) override;

protected:
    ~CControl() noexcept override;

    IControlListener* listener;
    int32_t tag;
    float oldValue = 1;
    float defaultValue = 0.5f;
    float value = 0;
    float vmin = 0;
    float vmax = 1;
    int32_t editing = 0;
};

} // namespace VSTGUI
