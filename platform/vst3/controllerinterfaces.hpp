// The controller side: edit controller, MIDI mapping, messaging between the two
// halves, and what the host offers the controller.
#pragma once

#include "platform/vst3/factoryinterfaces.hpp"
#include "platform/vst3/stream.hpp"
#include "platform/vst3/viewinterfaces.hpp"
#include "platform/vst3/vsttypes.hpp"

namespace Steinberg {
namespace Vst {

// Describes one parameter to the host; EditController::getParameterInfo fills it by copying
// Parameter::getInfo().
struct ParameterInfo {
    // Bit values ORed into the flags field; kIsProgramChange and kIsBypass sit at bits 15 and 16,
    // apart from the five low bits.
    enum ParameterFlags : int32 {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };

    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // Number of discrete steps; 0 means a continuous value.
    int32 stepCount;
    // Given in the normalized 0..1 form, like the values passed through getParamNormalized and
    // setParamNormalized.
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    // A bitwise OR of ParameterFlags values, for example kCanAutomate | kIsBypass gives 1 + 65536
    // = 65537.
    int32 flags;
};

class IComponentHandler : public FUnknown {
public:
    // The three calls bracket one gesture; EditController::beginEdit, performEdit and endEdit
    // forward to them with the same id and value.
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32 flags) = 0;

    static constexpr InterfaceID iid{0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6};
};

class IComponentHandler2 : public FUnknown {
public:
    virtual tresult setDirty(TBool state) = 0;
    // EditController uses only startGroupEdit and finishGroupEdit from this interface, and only
    // when the host's handler also answers it.
    virtual tresult requestOpenEditor(FIDString name = ViewType::kEditor) = 0;
    virtual tresult startGroupEdit() = 0;
    virtual tresult finishGroupEdit() = 0;

    static constexpr InterfaceID iid{0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC};
};

struct IContextMenuItem {
    enum Flags : int32 {
        kIsSeparator = 1 << 0,
        kIsDisabled = 1 << 1,
        kIsChecked = 1 << 2,
        // A group header also carries the disabled bit: 1 << 3 | 2 gives 10.
        kIsGroupStart = 1 << 3 | kIsDisabled,
        // A group end also carries the separator bit: 1 << 4 | 1 gives 17.
        kIsGroupEnd = 1 << 4 | kIsSeparator,
    };

    String128 name;
    // Handed back to the item's target through executeMenuItem when the item is chosen.
    int32 tag;
    int32 flags;
};

class IContextMenuTarget : public FUnknown {
public:
    virtual tresult executeMenuItem(int32 tag) = 0;

    static constexpr InterfaceID iid{0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D};
};

class IContextMenu : public FUnknown {
public:
    using Item = IContextMenuItem;

    virtual int32 getItemCount() = 0;
    // target is an out parameter receiving the IContextMenuTarget registered with the item.
    virtual tresult getItem(int32 index, Item& item, IContextMenuTarget** target) = 0;
    virtual tresult addItem(const Item& item, IContextMenuTarget* target) = 0;
    virtual tresult removeItem(const Item& item, IContextMenuTarget* target) = 0;
    virtual tresult popup(UCoord x, UCoord y) = 0;

    static constexpr InterfaceID iid{0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D};
};

class IComponentHandler3 : public FUnknown {
public:
    // The caller releases the menu; a null paramID asks for a generic menu.
    virtual IContextMenu* createContextMenu(IPlugView* plugView, const ParamID* paramID) = 0;

    static constexpr InterfaceID iid{0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB};
};

class IEditController : public IPluginBase {
public:
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32 getParameterCount() = 0;
    virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    // The reverse of getParamStringByValue; EditController answers kResultFalse when the
    // parameter's fromString rejects the text.
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    // These two map between the 0..1 normalized form and the parameter's plain units;
    // EditController returns the input unchanged for an unknown id.
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    // EditController applies this to its own Parameter only; nothing is reported to the host,
    // which hears of edits through IComponentHandler.
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    // The caller owns the one reference of the returned view.
    virtual IPlugView* createView(FIDString name) = 0;

    static constexpr InterfaceID iid{0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E};
};

class IEditController2 : public FUnknown {
public:
    virtual tresult setKnobMode(KnobMode mode) = 0;
    virtual tresult openHelp(TBool onlyCheck) = 0;
    virtual tresult openAboutBox(TBool onlyCheck) = 0;

    static constexpr InterfaceID iid{0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038};
};

class IMidiMapping : public FUnknown {
public:
    // Asks which parameter a MIDI controller number on a given bus and channel drives; the answer
    // comes back through id.
    virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                                ParamID& id) = 0;

    static constexpr InterfaceID iid{0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5};
};

class IAttributeList : public FUnknown {
public:
    using AttrID = const char*;

    // Attributes are keyed by C strings, with one typed setter and getter pair for integers,
    // floats, strings and binary data.
    virtual tresult setInt(AttrID id, int64 value) = 0;
    virtual tresult getInt(AttrID id, int64& value) = 0;
    virtual tresult setFloat(AttrID id, double value) = 0;
    virtual tresult getFloat(AttrID id, double& value) = 0;
    virtual tresult setString(AttrID id, const TChar* string) = 0;
    // sizeInBytes counts bytes, not characters.
    virtual tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
    virtual tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
    // Both the data pointer and its size come back through the references.
    virtual tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;

    static constexpr InterfaceID iid{0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4};
};

class IMessage : public FUnknown {
public:
    virtual FIDString getMessageID() = 0;
    // The id lets the receiving notify tell one kind of message from another.
    virtual void setMessageID(FIDString id) = 0;
    // Not add-ref'd for the caller.
    virtual IAttributeList* getAttributes() = 0;

    static constexpr InterfaceID iid{0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613};
};

class IConnectionPoint : public FUnknown {
public:
    virtual tresult connect(IConnectionPoint* other) = 0;
    virtual tresult disconnect(IConnectionPoint* other) = 0;
    // ComponentBase refuses every incoming message with kResultFalse; its sendMessage calls the
    // peer's notify.
    virtual tresult notify(IMessage* message) = 0;

    static constexpr InterfaceID iid{0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1};
};

class IHostApplication : public FUnknown {
public:
    virtual tresult getName(String128 name) = 0;
    // ComponentBase::allocateMessage calls this with IMessage's id as both cid and iid to obtain a
    // new message.
    virtual tresult createInstance(TUID cid, TUID iid, void** obj) = 0;

    static constexpr InterfaceID iid{0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5};
};

} // namespace Vst
} // namespace Steinberg
