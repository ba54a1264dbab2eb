/*
 * Cuts a window to a rounded outline while its screen has no compositor and removes the cut when
 * one appears. Size, realize and compositing signals all lead to update, which compares the window
 * with the state remembered in its RoundedOutline and changes the shape only when needed. That
 * state hangs on the window and is freed with it.
 */
#include "platform/linux/main_window_shape.hpp"

#include <algorithm>
#include <cmath>

namespace quorvelle::linux_host {
namespace {

struct RoundedOutline {
    GtkWidget* window;
    int radius;
    int width = 0;
    int height = 0;
    bool shaped = false;
};

// The rounded rectangle width × height as rows of pixels: a pixel belongs to
// it when its centre lies inside the corner's quarter circle.
cairo_region_t* rounded_region(int width, int height, int radius) {
    // Limiting the radius to half the shorter side keeps the middle band's height from going
    // negative: a 20 × 10 window with radius 12 gets 5 and a band of height 0.
    radius = std::min({radius, width / 2, height / 2});
    const cairo_rectangle_int_t middle{0, radius, width, height - 2 * radius};
    cairo_region_t* region = cairo_region_create_rectangle(&middle);
    for (int row = 0; row < radius; ++row) {
        const double dy = radius - row - 0.5;
        // Finds the first pixel whose centre is inside the circle. With radius 12, row 0 has dy
        // 11.5 and a half-chord of about 3.43, so 12 - 3.43 - 0.5 = 8.07 rounds up to an inset of
        // 9.
        const int inset = static_cast<int>(std::ceil(radius - std::sqrt(radius * radius - dy * dy) - 0.5));
        const cairo_rectangle_int_t top{inset, row, width - 2 * inset, 1};
        const cairo_rectangle_int_t bottom{inset, height - 1 - row, width - 2 * inset, 1};
        cairo_region_union_rectangle(region, &top);
        cairo_region_union_rectangle(region, &bottom);
    }
    return region;
}

void update(RoundedOutline& outline) {
    GtkWidget* window = outline.window;
    // A size can be allocated before the window is realized; the realize handler calls this again.
    if (!gtk_widget_get_realized(window)) return;
    const bool composited = gdk_screen_is_composited(gtk_widget_get_screen(window));
    const int width = gtk_widget_get_allocated_width(window);
    const int height = gtk_widget_get_allocated_height(window);
    if (composited) {
        if (!outline.shaped) return;
        gtk_widget_shape_combine_region(window, nullptr);
        gtk_widget_input_shape_combine_region(window, nullptr);
        outline.shaped = false;
        return;
    }
    if (outline.shaped && width == outline.width && height == outline.height) return;
    cairo_region_t* region = rounded_region(width, height, outline.radius);
    gtk_widget_shape_combine_region(window, region);
    gtk_widget_input_shape_combine_region(window, region);
    cairo_region_destroy(region);
    outline.shaped = true;
    outline.width = width;
    outline.height = height;
}

}  // namespace

void round_corners_without_compositor(GtkWidget* window, int radius) {
    auto* outline = new RoundedOutline{window, radius};
    g_object_set_data_full(G_OBJECT(window), "quorvelle-rounded-outline", outline,
                           [](gpointer data) { delete static_cast<RoundedOutline*>(data); });
    g_signal_connect(window, "size-allocate",
                     G_CALLBACK(+[](GtkWidget*, GdkRectangle*, gpointer data) {
                         update(*static_cast<RoundedOutline*>(data));
                     }),
                     outline);
    g_signal_connect(window, "realize",
                     G_CALLBACK(+[](GtkWidget*, gpointer data) { update(*static_cast<RoundedOutline*>(data)); }),
                     outline);
    // The screen can outlive the window, so this connection is tied to the window and ends with
    // it.
    g_signal_connect_object(gtk_widget_get_screen(window), "composited-changed",
                            G_CALLBACK(+[](GdkScreen*, gpointer window) {
                                auto* outline = static_cast<RoundedOutline*>(
                                    g_object_get_data(G_OBJECT(window), "quorvelle-rounded-outline"));
                                if (outline) update(*outline);
                            }),
                            window, GConnectFlags{});
}

}  // namespace quorvelle::linux_host
