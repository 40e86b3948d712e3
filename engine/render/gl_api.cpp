#include "engine/render/gl_api.h"

#include <cstddef>
#include <iterator>

namespace vt {

#define VT_GL_DEFINE(type, name) type name = nullptr;
VT_GL_FUNCTIONS(VT_GL_DEFINE)
#undef VT_GL_DEFINE

bool LoadGlFunctions(void* (*getProc)(const char*), std::string* missing) {
    // All are looked up before any is kept: a driver that lacks one leaves
    // the table as it was rather than half replaced.
#define VT_GL_LOOKUP(type, name) getProc(#name),
    void* const found[] = {VT_GL_FUNCTIONS(VT_GL_LOOKUP)};
#undef VT_GL_LOOKUP
#define VT_GL_NAME(type, name) #name,
    static const char* const kNames[] = {VT_GL_FUNCTIONS(VT_GL_NAME)};
#undef VT_GL_NAME
    for (size_t i = 0; i < std::size(found); ++i)
        if (!found[i]) {
            if (missing) *missing = kNames[i];
            return false;
        }
    size_t next = 0;
#define VT_GL_KEEP(type, name) name = reinterpret_cast<type>(found[next++]);
    VT_GL_FUNCTIONS(VT_GL_KEEP)
#undef VT_GL_KEEP
    return true;
}

}  // namespace vt
