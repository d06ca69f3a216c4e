# The browser host and the web page it runs in: only in the web build (this
# tree configured with Emscripten's emcmake, as `make web` does).
glw_plugin(host browser src/hosts/browser)
target_link_libraries(glw_browser PUBLIC glw_picture)
# Its saver is a resident layer of the same folder.
set(GLW_RESIDENT_LAYERS ${GLW_RESIDENT_LAYERS} browser)

set(GLW_WEB_PAGE_DIR "${CMAKE_BINARY_DIR}" CACHE PATH "The directory the web page is made in")

# The program as the page's script and WebAssembly, and the page's own files
# beside them. Asyncify lets the program's waits sleep in the page's event
# loop; the page starts the program itself (INVOKE_RUN=0), with the
# arguments of its address, and reads the headless dumps of its exact mode
# from the in-memory file system after the run.
function(glw_web_page target)
  set(page ${CMAKE_SOURCE_DIR}/src/hosts/browser/page)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${GLW_WEB_PAGE_DIR})
  target_link_options(${target} PRIVATE
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 "-sASYNCIFY_IMPORTS=[glw_page_wait]"
    -sENVIRONMENT=web -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sALLOW_MEMORY_GROWTH=1
    "-sEXPORTED_RUNTIME_METHODS=[callMain,FS]" "-sEXPORTED_FUNCTIONS=[_main,_glw_show_screen]"
    --js-library ${page}/library_page.js)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${page}/library_page.js)
  foreach(file index.html glimweft-page.js)
    configure_file(${page}/${file} ${GLW_WEB_PAGE_DIR}/${file} COPYONLY)
  endforeach()
endfunction()
