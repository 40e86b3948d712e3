#include "app/app.h"

#include <cstdio>

namespace vt::app {

int Main(int, char**) {
    std::puts("vantoro");
    return 0;
}

}  // namespace vt::app
