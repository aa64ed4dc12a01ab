; chapter one
#sysex RESET
u‘æˆêÍv
#end
