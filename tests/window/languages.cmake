# The options screen and the main menu in each language at the ends of the UI scale, 75 % and
# 150 %, at 1280 x 720: each picture is not blank, the options panel (1D2939) is where that scale
# puts it, and its first tab reads differently from English (CONTROLS) in every other language.
# The main menu does not grow past 100 % (its layout fills the screen); the options do.
if(XVFB_RUN)
  set(lang ${shots}/languages)
  file(MAKE_DIRECTORY ${lang})
  file(WRITE ${lang}/options.script "wait 1\ntap OptionsMenu.Open\nframes 2\n")
  file(WRITE ${lang}/menu.script "wait 1\n")
  foreach(scale 75 150)
    if(scale EQUAL 75)
      set(value 0.75)
      set(panel 342 197 352 207)
      set(tab 355 252 465 267)
    else()
      set(value 1.5)
      set(panel 42 32 52 42)
      set(tab 90 148 270 172)
    endif()
    file(WRITE ${lang}/config${scale}/skyshift/settings.json "{\"ui\": {\"scale\": ${value}}}\n")
    foreach(l en de fr es pt)
      foreach(screen options menu)
        set(name ${screen}_${l}_${scale})
        add_test(NAME window.shot.lang_${name}
                 COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x720x24" $<TARGET_FILE:skyshift> --scene MainMenu
                         --size 1280x720 --language ${l} --consent decline --store ${lang}/${name}.db
                         --script ${lang}/${screen}.script --screenshot ${lang}/${name}.png --frames 4)
        set_tests_properties(window.shot.lang_${name} PROPERTIES LABELS window RESOURCE_LOCK xvfb TIMEOUT 120
                             ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;XDG_CONFIG_HOME=${lang}/config${scale}")
      endforeach()
      set(checks --min-colours 6 --region ${panel} 1D2939)
      set(deps window.shot.lang_options_${l}_${scale})
      if(NOT l STREQUAL en)
        list(APPEND checks --differs-from ${lang}/options_en_${scale}.png ${tab})
        list(APPEND deps window.shot.lang_options_en_${scale})
      endif()
      add_test(NAME window.check.lang_options_${l}_${scale} COMMAND png_check ${lang}/options_${l}_${scale}.png ${checks})
      add_test(NAME window.check.lang_menu_${l}_${scale} COMMAND png_check ${lang}/menu_${l}_${scale}.png --min-colours 6)
      set_tests_properties(window.check.lang_options_${l}_${scale} PROPERTIES DEPENDS "${deps}" LABELS window TIMEOUT 60)
      set_tests_properties(window.check.lang_menu_${l}_${scale} PROPERTIES DEPENDS window.shot.lang_menu_${l}_${scale}
                           LABELS window TIMEOUT 60)
    endforeach()
  endforeach()
endif()
