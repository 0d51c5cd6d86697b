# Stages the pages' web assets at the paths the pages reference and packs them into one zip.
# Run with: cmake -DWEB_DIR=… -DNODE_MODULES=… -DARTWORK_DIR=… -DFONT_FILE=… -DSTAGE_DIR=… -DOUTPUT=… -P
foreach(var WEB_DIR NODE_MODULES ARTWORK_DIR FONT_FILE STAGE_DIR OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE "${STAGE_DIR}")
file(MAKE_DIRECTORY "${STAGE_DIR}")

function(stage source destination)
    if(NOT EXISTS "${source}")
        message(FATAL_ERROR "Missing web asset ${source}; run scripts/bootstrap")
    endif()
    get_filename_component(folder "${STAGE_DIR}/${destination}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${source}" "${STAGE_DIR}/${destination}")
endfunction()

# The program's own files.
stage("${WEB_DIR}/loading.html" "loading.html")
stage("${WEB_DIR}/css/style.css" "css/style.css")
stage("${WEB_DIR}/js/main.js" "js/main.js")
stage("${FONT_FILE}" "fonts/segoeui/SEGOEUI.TTF")
foreach(image loading.jpg loading-banner.jpg user.png book_shadow.png select.png)
    stage("${ARTWORK_DIR}/${image}" "img/${image}")
endforeach()

# Web libraries, pinned in package.json.
set(nm "${NODE_MODULES}")
stage("${nm}/jquery/dist/jquery.js" "js/jquery.js")
stage("${nm}/bootstrap/dist/css/bootstrap.min.css" "css/bootstrap.min.css")
stage("${nm}/bootstrap/dist/css/bootstrap.css" "css/bootstrap.css")
stage("${nm}/bootstrap/dist/js/bootstrap.min.js" "js/bootstrap.min.js")
foreach(ext eot svg ttf woff woff2)
    stage("${nm}/bootstrap/dist/fonts/glyphicons-halflings-regular.${ext}" "fonts/glyphicons-halflings-regular.${ext}")
endforeach()
foreach(file slick.css slick-theme.css slick.min.js ajax-loader.gif
        fonts/slick.eot fonts/slick.svg fonts/slick.ttf fonts/slick.woff)
    stage("${nm}/slick-carousel/slick/${file}" "plugins/slick-slider/slick/${file}")
endforeach()
stage("${nm}/bootstrap-star-rating/css/star-rating.css" "plugins/bootstrap-star-rating/css/star-rating.css")
stage("${nm}/bootstrap-star-rating/js/star-rating.js" "plugins/bootstrap-star-rating/js/star-rating.js")
foreach(font fa-solid-900 fa-regular-400)
    stage("${nm}/@fortawesome/fontawesome-free/webfonts/${font}.woff2" "fonts/${font}.woff2")
endforeach()
stage("${nm}/vanilla-lazyload/dist/lazyload.min.js" "js/lazyload.min.js")
stage("${nm}/select2/dist/css/select2.min.css" "css/select2.min.css")
stage("${nm}/select2/dist/js/select2.min.js" "js/select2.min.js")

file(GLOB_RECURSE staged RELATIVE "${STAGE_DIR}" "${STAGE_DIR}/*")
list(SORT staged)
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUTPUT}" --format=zip -- ${staged}
                WORKING_DIRECTORY "${STAGE_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Packing the viewer archive failed: ${result}")
endif()
