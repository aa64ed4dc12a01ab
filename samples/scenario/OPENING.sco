; opening scene
#bg TITLE
#bgm THEME
#se CHIME
ÅuÇÊÇ§Ç±ÇªÅBÅv
#jump CH1\START
