// Owning pointer for GObject instances: drops its reference when it goes.
#pragma once

#include <glib-object.h>

#include <memory>

namespace quorvelle::linux_host {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace quorvelle::linux_host
