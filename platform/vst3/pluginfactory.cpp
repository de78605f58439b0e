/*
 * Implements the class factory. registerClass copies each class description, cut to fixed fields,
 * into a list together with its creation function and context. The getClassInfo calls copy one
 * entry back out in the old, extended or wide-text form. createInstance finds a class by its
 * 16-byte id, calls its function and hands out the requested interface. The global pointer is
 * cleared only by the factory it points to.
 */
#include "platform/vst3/pluginfactory.hpp"

#include "platform/vst3/ustring.hpp"

#include <cstdio>
#include <exception>
#include <new>

namespace Steinberg {

// Null until some code stores a factory here.
CPluginFactory* gPluginFactory = nullptr;

namespace {

// Copies a possibly unterminated field into another, cut and terminated.
template <size_t N, size_t M>
void copyField(char8 (&dst)[N], const char8 (&src)[M])
{
    // Copying stops at the first zero, at the end of src, or one short of dst's size, whichever
    // comes first. So "Synth" into a 4-byte field keeps "Syn".
    size_t n = 0;
    while (n < M && n + 1 < N && src[n] != 0) {
        dst[n] = src[n];
        ++n;
    }
    // The rest of dst is zeroed, which always leaves a terminator and no stale bytes.
    std::memset(dst + n, 0, N - n);
}

template <size_t N, size_t M>
void widenField(char16 (&dst)[N], const char8 (&src)[M])
{
    // A buffer one longer than src holds a terminator even when src fills its whole field, before
    // the text is widened as ASCII.
    char8 narrow[M + 1];
    copyField(narrow, src);
    UString(dst, static_cast<int32>(N)).fromAscii(narrow);
}

} // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo{}
{
    copyField(factoryInfo.vendor, info.vendor);
    copyField(factoryInfo.url, info.url);
    copyField(factoryInfo.email, info.email);
    // kUnicode is always added, which announces that getClassInfoUnicode answers.
    factoryInfo.flags = info.flags | PFactoryInfo::kUnicode;
}

CPluginFactory::~CPluginFactory()
{
    // Destroying any other factory leaves the global untouched.
    if (gPluginFactory == this)
        gPluginFactory = nullptr;
}

tresult CPluginFactory::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // The factory interfaces are tried first. Every other id falls to FObject, which answers
    // FUnknown, IDependent and its own id.
    if (answerInterface<IPluginFactory>(this, iid, obj) || answerInterface<IPluginFactory2>(this, iid, obj) ||
        answerInterface<IPluginFactory3>(this, iid, obj))
        return kResultOk;
    return FObject::queryInterface(iid, obj);
}

bool CPluginFactory::registerClass(const PClassInfo* info, CreateFunction createFunc, void* context)
{
    if (!info)
        return false;
    // An old-form description becomes a PClassInfo2 with the extra fields zeroed, then goes
    // through the same registration path.
    PClassInfo2 full{};
    std::memcpy(full.cid, info->cid, sizeof(TUID));
    full.cardinality = info->cardinality;
    copyField(full.category, info->category);
    copyField(full.name, info->name);
    return registerClass(&full, createFunc, context);
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunction createFunc, void* context)
{
    // Duplicates are found by comparing all 16 id bytes, so an id that differs in one byte counts
    // as new.
    if (!info || !createFunc || isClassRegistered(FUID(info->cid)))
        return false;
    try {
        // The entry is appended first and filled in place. If emplace_back throws, nothing was
        // added and the list is unchanged.
        ClassEntry& added = classes.emplace_back(ClassEntry{PClassInfo2{}, createFunc, context});
        PClassInfo2& kept = added.info;
        std::memcpy(kept.cid, info->cid, sizeof(TUID));
        kept.cardinality = info->cardinality;
        // Each stored text goes through copyField, so every kept field is terminated.
        copyField(kept.category, info->category);
        copyField(kept.name, info->name);
        kept.classFlags = info->classFlags;
        copyField(kept.subCategories, info->subCategories);
        copyField(kept.vendor, info->vendor);
        copyField(kept.version, info->version);
        copyField(kept.sdkVersion, info->sdkVersion);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CPluginFactory::isClassRegistered(const FUID& cid) const
{
    for (const auto& c : classes)
        if (FUID(c.info.cid) == cid)
            return true;
    return false;
}

const CPluginFactory::ClassEntry* CPluginFactory::entry(int32 index) const
{
    // Negative and past-the-end indexes both answer null, which the info calls turn into
    // kInvalidArgument.
    if (index < 0 || static_cast<size_t>(index) >= classes.size())
        return nullptr;
    return &classes[static_cast<size_t>(index)];
}

tresult CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info)
        return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32 CPluginFactory::countClasses()
{
    return static_cast<int32>(classes.size());
}

tresult CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    const ClassEntry* c = entry(index);
    if (!info || !c)
        return kInvalidArgument;
    std::memcpy(info->cid, c->info.cid, sizeof(TUID));
    info->cardinality = c->info.cardinality;
    // Only the old fields are copied out, with category and name cut to the old structure's sizes.
    copyField(info->category, c->info.category);
    copyField(info->name, c->info.name);
    return kResultOk;
}

tresult CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    const ClassEntry* c = entry(index);
    if (!info || !c)
        return kInvalidArgument;
    *info = c->info;
    return kResultOk;
}

tresult CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    const ClassEntry* c = entry(index);
    if (!info || !c)
        return kInvalidArgument;
    std::memcpy(info->cid, c->info.cid, sizeof(TUID));
    info->cardinality = c->info.cardinality;
    copyField(info->category, c->info.category);
    // The texts a host shows are widened to 16-bit units. Category and subcategories stay narrow,
    // as the wide structure keeps them.
    widenField(info->name, c->info.name);
    info->classFlags = c->info.classFlags;
    copyField(info->subCategories, c->info.subCategories);
    widenField(info->vendor, c->info.vendor);
    widenField(info->version, c->info.version);
    widenField(info->sdkVersion, c->info.sdkVersion);
    return kResultOk;
}

tresult CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (!cid || !iid)
        return kInvalidArgument;
    const ClassEntry* found = nullptr;
    // The loop does not stop at a match, but registerClass keeps ids unique, so at most one entry
    // matches.
    for (const auto& c : classes)
        if (std::memcmp(c.info.cid, cid, sizeof(TUID)) == 0)
            found = &c;
    // An unknown class id answers kNoInterface with obj already null.
    if (!found)
        return kNoInterface;

    FUnknown* instance = nullptr;
    void* face = nullptr;
    tresult result = kNoInterface;
    try {
        // The reference the creation function returns is treated as owned here and released below.
        instance = found->create(found->context);
        // The early return for a null instance leaves nothing to release.
        if (!instance)
            return kResultFalse;
        result = instance->queryInterface(iid, &face);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Brimlark: creating \"%.64s\" failed: %s\n", found->info.name, e.what());
        result = kResultFalse;
    } catch (...) {
        std::fprintf(stderr, "Brimlark: creating \"%.64s\" failed\n", found->info.name);
        result = kResultFalse;
    }
    // The creation reference goes whatever happened; a held interface keeps the object alive.
    if (instance)
        instance->release();
    // A failure other than kResultFalse, or a success with no interface, is reported as
    // kNoInterface. obj stays null, as set above.
    if (result != kResultOk || !face)
        return result == kResultFalse ? kResultFalse : kNoInterface;
    *obj = face;
    return kResultOk;
}

tresult CPluginFactory::setHostContext(FUnknown* context)
{
    // The IPtr takes a reference on the new context and releases the previous one; null clears it.
    hostContext = context;
    return kResultOk;
}

} // namespace Steinberg
