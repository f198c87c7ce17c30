# How the game looks, at 1280 x 720: the garage's five cars (each a shape of its own), and
# missions 1, 3 (rain) and 8 driving and flying. The main menu's picture is window.shot.MainMenu.
if(XVFB_RUN)
  set(lk ${shots}/looks)
  file(MAKE_DIRECTORY ${lk})
  set(next "")
  foreach(n 1 2 3 4 5)
    file(WRITE ${lk}/car${n}.script "wait 0.5\n${next}wait 1\n")
    string(APPEND next "tap VehicleSelectionController.Next\nwait 0.5\n")
    add_test(NAME window.shot.look_car${n}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x720x24" $<TARGET_FILE:skyshift> --scene garage_scene --size 1280x720
                     --script ${lk}/car${n}.script --screenshot ${lk}/car${n}.png --frames 4)
    list(APPEND look_shots window.shot.look_car${n})
  endforeach()
  foreach(m 1 3 8)
    set(start "pref set CurrentLevel int ${m}\nwait 1\ntap PT07GamePlay.StartLevel\n")
    file(WRITE ${lk}/m${m}_drive.script "${start}axis Vertical 1\nwait 1.5\n")
    file(WRITE ${lk}/m${m}_fly.script
         "${start}wait 0.3\ntap PT07GamePlay.ChangeMode\nhold Forward\naxis Mouse Y 0.3\nwait 0.6\naxis Mouse Y 0\nwait 1.6\n")
    foreach(form drive fly)
      add_test(NAME window.shot.look_m${m}_${form}
               COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x720x24" $<TARGET_FILE:skyshift> --scene GamePlay --size 1280x720
                       --script ${lk}/m${m}_${form}.script --screenshot ${lk}/m${m}_${form}.png --frames 4)
      list(APPEND look_shots window.shot.look_m${m}_${form})
    endforeach()
  endforeach()
  set_tests_properties(${look_shots} PROPERTIES LABELS window RESOURCE_LOCK xvfb TIMEOUT 120
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  # Each car is a shape of its own where the garage shows it; every picture is a full scene.
  foreach(n 2 3 4 5)
    add_test(NAME window.check.look_car${n}
             COMMAND png_check ${lk}/car${n}.png --min-colours 40 --differs-from ${lk}/car1.png 420 280 860 520)
    set_tests_properties(window.check.look_car${n} PROPERTIES DEPENDS "window.shot.look_car${n};window.shot.look_car1")
    list(APPEND look_checks window.check.look_car${n})
  endforeach()
  foreach(m 1 3 8)
    foreach(form drive fly)
      add_test(NAME window.check.look_m${m}_${form} COMMAND png_check ${lk}/m${m}_${form}.png --min-colours 60)
      set_tests_properties(window.check.look_m${m}_${form} PROPERTIES DEPENDS window.shot.look_m${m}_${form})
      list(APPEND look_checks window.check.look_m${m}_${form})
    endforeach()
  endforeach()
  # The rain mission under its dark sky: mission 1's picture is the brighter.
  add_test(NAME window.check.look_rain_dark
           COMMAND png_check ${lk}/m1_drive.png --brighter-than ${lk}/m3_drive.png)
  set_tests_properties(window.check.look_rain_dark PROPERTIES DEPENDS "window.shot.look_m1_drive;window.shot.look_m3_drive")
  list(APPEND look_checks window.check.look_rain_dark)
  set_tests_properties(${look_checks} PROPERTIES LABELS window TIMEOUT 60)
endif()
