# wayland_protocol_sources(TARGET XML): generates the client header and glue code
# of a Wayland protocol with wayland-scanner and builds the glue into TARGET,
# whose sources then include "<protocol file name>-client-protocol.h".
enable_language(C)  # the generated glue code
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
function(wayland_protocol_sources target xml)
  get_filename_component(name ${xml} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
  add_custom_command(
    OUTPUT ${out}/${name}-client-protocol.h ${out}/${name}-protocol.c
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${out}/${name}-client-protocol.h
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${out}/${name}-protocol.c
    DEPENDS ${xml}
    VERBATIM)
  target_sources(${target} PRIVATE ${out}/${name}-client-protocol.h ${out}/${name}-protocol.c)
  target_include_directories(${target} PRIVATE ${out})
endfunction()
