# The WebAssembly engine (cmake/emscripten.cmake): talvik.js, talvik.wasm and
# talvik.worker.js, one module for browsers and node. Its JavaScript
# interface is on the module object: talvikSendLine, talvikEndInput
# (js/web_input.js), output through print, the runtime's end through
# onExit.

# Workers made before main starts. At most three threads are alive at once:
# the command loop, the search and its timer (a search's timers end with it);
# one more covers a joined thread whose worker is not back yet. A thread
# beyond the pool still starts, on a worker made for it, only later: each
# worker costs the start-up some 25 ms (tests/wasm/thread_pool.js). A
# module created with talvikThreadPool set to a number starts with that many.
set(TALVIK_WEB_THREAD_POOL 4 CACHE STRING "Workers the WebAssembly engine starts with")
# The most the engine's memory may grow to, in bytes: 2 GiB is what the
# browsers give a shared memory.
set(TALVIK_WEB_MAXIMUM_MEMORY 2147483648 CACHE STRING "The WebAssembly engine's largest memory in bytes")

# find_package(Threads) adds nothing under emscripten, and a build without
# -pthread aborts at the first thread it starts.
target_compile_options(talvik_core PUBLIC -pthread $<$<CONFIG:Release>:-flto>)
target_link_options(talvik PRIVATE
  -pthread
  $<$<CONFIG:Release>:-flto>
  # main runs on a thread of its own, so the runtime's main thread never
  # blocks and stays free to deliver the output the other threads write.
  -sPROXY_TO_PTHREAD=1
  -sEXIT_RUNTIME=1
  "-sPTHREAD_POOL_SIZE=Module.talvikThreadPool||${TALVIK_WEB_THREAD_POOL}"
  -sALLOW_MEMORY_GROWTH=1
  -sMAXIMUM_MEMORY=${TALVIK_WEB_MAXIMUM_MEMORY}
  # A growing memory shared with the threads costs JavaScript's views of it a
  # check at each access; the engine's own heap accesses are in wasm and pay
  # nothing, so the warning about it does not apply.
  -Wno-pthreads-mem-growth
  -sMODULARIZE=1
  -sEXPORT_NAME=Talvik
  -sEXPORTED_FUNCTIONS=_main,_talvik_input_line,_talvik_input_end,_malloc,_free
  --pre-js ${PROJECT_SOURCE_DIR}/js/web_input.js)
set_property(TARGET talvik APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/js/web_input.js)

# build-web/talvik-node: the engine under node on standard input and output.
configure_file(${PROJECT_SOURCE_DIR}/js/node_runner.js ${CMAKE_BINARY_DIR}/talvik-node.js COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/js/node_runner.sh.in ${CMAKE_BINARY_DIR}/talvik-node COPYONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
